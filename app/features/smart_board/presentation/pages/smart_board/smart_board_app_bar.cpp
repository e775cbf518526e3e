/*
 * Builds the smart board's top bar and keeps it in step with shared state. The constructor lays
 * out the widgets once and then listens: changes of user, school, chapter, scan, kiosk or register
 * run _refresh, while a timetable change and a timer run only _refreshPeriod. Both end in
 * _fitChips, which shares the width between title and chips and sets the bar's height, so it has
 * to run after anything that changes a text or hides a chip. A tap on Scan, Kiosk or Class
 * Register changes a provider, and the bar follows through its listener.
 */
#include "features/smart_board/presentation/pages/smart_board/smart_board_app_bar.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/common_logout_button.h"
#include "core/routing/presentation/app_screens.h"
#include "core/routing/route_guard.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_tokens.h"
#include "core/tts/presentation/voice_picker_sheet.h"
#include "core/ui/kiosk_mode_notifier.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/smart_board/presentation/pages/smart_board/app_bar_chip.h"
#include "features/smart_board/presentation/pages/smart_board/role_badge.h"
#include "features/smart_board/presentation/providers/smart_board_cells.h"
#include "features/smart_board/presentation/smart_board_look.h"
#include "features/timetable/data/timetable_notifier.h"
#include "kit/date_time.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/brand_mark.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr qreal kMarkSize = 30;
constexpr int kChipSpacing = 6;
// Above and below the chips when they take two lines.
constexpr int kWrapRoom = 8;
constexpr int kTrailingGap = 4;
constexpr int kSpinnerSize = 16;
// The least room the mark, the names and the badge keep when the chips ask for more than there is.
constexpr int kTitleMinWidth = 250;
// The current period is asked again this often: the week's providers change only with the week.
constexpr std::chrono::seconds kPeriodChipRecheck{30};

// A chip whose screen is not built yet is hidden.
bool sbHasRoute(const ScreenTarget& target) {
  return ScreenEntries::shows(target);
}

// The copy is needed because QString::replace edits in place: "Class_6" comes back as "Class 6"
// and the chapter keeps its own name.
QString chapterClassLabel(const QString& className) {
  QString shown = className;
  return shown.replace(QLatin1Char('_'), QLatin1Char(' '));
}

}  // namespace

// The order matters: _build makes the widgets the listeners touch, and the closing _refresh gives
// the bar its badge, subtitle, period label and chip visibility, which _build leaves open.
SmartBoardAppBar::SmartBoardAppBar(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("smartBoardAppBar"));
  // A plain QWidget paints no background by itself; with this flag Qt fills it with the palette's
  // Window colour, set just below.
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, AppColors::color(AppColors::surface));
  palette.setColor(QPalette::WindowText, AppColors::color(AppColors::onSurface));
  setPalette(palette);
  setFixedHeight(kHeight);
  _build();

  // One callback serves six sources, since _refresh reads every value again instead of being told
  // which one changed.
  const auto refresh = [this] { _refresh(); };
  m_container.listen(currentUserProvider, this, refresh);
  m_container.listen(selectedSchoolProvider, this, refresh);
  for (kit::NotifierBase* n : std::initializer_list<kit::NotifierBase*>{
           &m_container.read(kioskModeProvider), &m_container.read(selectedChapterProvider),
           &m_container.read(contentScanProvider), &m_container.read(sbRegisterShownProvider)}) {
    kit::subscribe(this, n, refresh);
  }
  m_container.listen(timetableProvider, this, [this] { _refreshPeriod(); });
  m_periodTick = kit::Clock::instance().periodic(kPeriodChipRecheck, [this] { _refreshPeriod(); });
  // The subtitle holds plain text made in the language of the moment, so it has to be composed
  // again, and labels of another length need a new fit.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this](bool) {
    _refreshSubtitle();
    _fitChips();
  });
  _refresh();
}

void SmartBoardAppBar::_build() {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(AppSpace::m, 0, kTrailingGap, 0);
  row->setSpacing(AppSpace::s);

  auto* title = new QWidget(this);
  title->setObjectName(QStringLiteral("appBarTitleBlock"));
  m_titleRow = new QHBoxLayout(title);
  m_titleRow->setContentsMargins(0, 0, 0, 0);
  m_titleRow->setSpacing(AppSpace::s);
  m_titleRow->addWidget(new BrandMark(kMarkSize, false, title), 0, Qt::AlignVCenter);
  m_titleBlock = title;
  auto* names = new QWidget(title);
  auto* column = new QVBoxLayout(names);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Equal stretches above and below keep the two lines centred, and keep the product name centred
  // alone when the subtitle is hidden.
  column->addStretch(1);
  auto* product = new BrandText(QStringLiteral("Lumora"), AppTypeRole{16, 800, AppTypeScaling::textOnly},
                                AppColors::color(AppColors::onSurface), 1, 0, names);
  product->setObjectName(QStringLiteral("productName"));
  column->addWidget(product);
  m_subtitle = new BrandText(QString(), AppTypeRole{11, 500, AppTypeScaling::textOnly},
                             AppColors::color(AppColors::outline), 1, 0, names);
  m_subtitle->setObjectName(QStringLiteral("appBarSubtitle"));
  column->addWidget(m_subtitle);
  column->addStretch(1);
  m_titleRow->addWidget(names, 0);
  row->addWidget(title, 0);
  row->addStretch(1);

  m_chipRow = new QWidget(this);
  m_chipRow->setObjectName(QStringLiteral("appBarChips"));
  m_chips = new FlowLayout(m_chipRow, kChipSpacing, kChipSpacing);
  m_chips->setContentsMargins(0, 0, 0, 0);
  row->addWidget(m_chipRow, 0, Qt::AlignVCenter);

  _addChip(appBarChip(AppIcons::home, BiText("Dashboard", "डैशबोर्ड"), AppAccents::blueGrey,
                          [this] { _goHome(); }, QStringLiteral("dashboardChip")));
  _addChip(appBarChip(
      AppIcons::folderOpen, BiText("Scan", "स्कैन"), AppColors::contentAction,
      [this] { m_container.read(contentScanProvider).startScan(); }, QStringLiteral("scanChip")));
  // Placed right after the Scan chip, so that it appears in that chip's position while a scan
  // runs. It is no ChoiceChip, so it stays out of m_allChips and chip() does not find it.
  m_scanSpinner = new CircularProgress(AppColors::color(AppColors::contentAction), kSpinnerSize, 2);
  m_scanSpinner->setObjectName(QStringLiteral("scanSpinner"));
  m_chips->addWidget(m_scanSpinner);
  _addChip(appBarChip(AppIcons::drawingPen, BiText("Whiteboard", "व्हाइटबोर्ड"), AppColors::primary,
                          [this] { _open("/whiteboard"_screen); }, QStringLiteral("whiteboardChip")));
  _addChip(appBarChip(AppIcons::videoLibrary, BiText("Library", "लाइब्रेरी"), AppAccents::purple,
                          [this] { _open("/content_library"_screen); }, QStringLiteral("libraryChip")));
  _addChip(appBarChip(AppIcons::movie, BiText("Video", "वीडियो"), AppColors::secondary,
                          [this] { _open("/manual_video"_screen); }, QStringLiteral("videoChip")));
  _addChip(appBarChip(AppIcons::smartDisplay, BiText("YouTube", "यूट्यूब"), AppColors::videoSite,
                          [this] { _open("/youtube"_screen); }, QStringLiteral("youtubeChip")));
  _addChip(appBarChip(AppIcons::gridView, BiText("Class Register", "कक्षा रजिस्टर"),
                          SmartBoardLook::classRegister,
                          [this] {
                            // Only the stored switch is flipped here; the chip's colour changes
                            // when the listener runs _refresh.
                            auto& shown = m_container.read(sbRegisterShownProvider);
                            shown.setState(!shown.state());
                          }, QStringLiteral("registerChip")));
  _addChip(appBarChip(AppIcons::camera, BiText("Attendance", "हाज़िरी"), AppAccents::pink,
                          [this] { _open("/face_attendance"_screen); }, QStringLiteral("attendanceChip")));
  // The icon set has no voice glyph: the speaker stands in.
  _addChip(appBarChip(AppIcons::volumeUp, BiText("Voice", "आवाज़"), AppColors::success,
                      [this] { showVoicePicker(this, m_container); }, QStringLiteral("voiceChip")));
  _addChip(appBarChip(AppIcons::fullscreen, BiText("Kiosk", "कियोस्क"), AppColors::warningDark,
                          [this] {
                            // The flag is read at the moment of the tap, so the same chip both
                            // enters and leaves kiosk mode.
                            KioskModeNotifier& kiosk = m_container.read(kioskModeProvider);
                            kiosk.startSetEnabled(!kiosk.isEnabled());
                          }, QStringLiteral("kioskChip")));
  // The label given here is replaced by the constructor's first _refresh; the member spares
  // _refreshPeriod a search by name.
  m_periodChip = _addChip(periodChip({}));
  _addChip(appBarChip(AppIcons::adminPanelSettings, BiText("Admin"), AppColors::brandAccent,
                          [this] { _open("/admin"_screen); }, QStringLiteral("adminChip")));

  m_settings = AppBarActions::icon(
      AppIcons::settings, [this] { _open("/settings"_screen); }, BiText("Settings", "सेटिंग्स"));
  m_settings->setObjectName(QStringLiteral("settingsButton"));
  m_settings->setForeground(AppColors::color(AppColors::onSurface));
  row->addWidget(m_settings, 0, Qt::AlignVCenter);
  m_logout = CommonLogoutButton::icon(m_container, AppColors::color(AppColors::onSurface), this);
  row->addWidget(m_logout, 0, Qt::AlignVCenter);
}

// The order of the calls in _build is the order in which the chips join the flow layout. The list
// beside it is what chip() searches.
ChoiceChip* SmartBoardAppBar::_addChip(ChoiceChip* chip) {
  m_chips->addWidget(chip);
  m_allChips << chip;
  return chip;
}

// Matches the object name given in _build. _refresh uses the result without a null check, so a
// chip renamed or removed there has to be changed in _refresh as well.
ChoiceChip* SmartBoardAppBar::chip(const QString& name) const {
  for (const QPointer<ChoiceChip>& c : m_allChips) {
    if (c && c->objectName() == name) return c;
  }
  return nullptr;
}

void SmartBoardAppBar::_refresh() {
  const UserRole role = m_container.read(currentUserProvider).role;
  // The test for a missing badge matters on the first run: m_role starts as teacher, so for a
  // teacher the role comparison alone would never create one. Later the badge is rebuilt only when
  // the role differs.
  if (!m_badge || role != m_role) {
    delete m_badge;
    m_badge = new RoleBadge(role);
    m_titleRow->addWidget(m_badge, 0, Qt::AlignVCenter);
  }
  m_role = role;

  const bool scanning = m_container.read(contentScanProvider).state().status == ScanStatus::scanning;
  const bool kiosk = m_container.read(kioskModeProvider).state();
  const bool registerShown = m_container.read(sbRegisterShownProvider).state();
  // Only these two roles get the Admin chip; a principal or a teacher admin does not.
  const bool administers = role == UserRole::superAdmin || role == UserRole::ngoAdmin;

  // Tests the same target that _goHome opens, worked out from the role just read.
  chip(QStringLiteral("dashboardChip"))->setVisible(ScreenEntries::showsDeclared(RouteGuard::homeFor(role)));
  chip(QStringLiteral("scanChip"))->setVisible(!scanning);
  m_scanSpinner->setVisible(scanning);
  // Each pair repeats the path its chip opens in _build. If one is changed without the other, the
  // chip is shown or hidden for a screen it does not lead to.
  for (const auto& [name, path] :
       std::initializer_list<std::pair<const char*, ScreenTarget>>{{"whiteboardChip", "/whiteboard"_screen},
                                                                   {"libraryChip", "/content_library"_screen},
                                                                   {"videoChip", "/manual_video"_screen},
                                                                   {"youtubeChip", "/youtube"_screen},
                                                                   {"attendanceChip", "/face_attendance"_screen}}) {
    chip(QString::fromLatin1(name))->setVisible(sbHasRoute(path));
  }
  setAppBarChipColor(chip(QStringLiteral("registerChip")),
                     registerShown ? SmartBoardLook::classRegisterOpen : SmartBoardLook::classRegister);
  ChoiceChip* kioskChip = chip(QStringLiteral("kioskChip"));
  kioskChip->setLabel(kiosk ? BiText("Exit", "बाहर") : BiText("Kiosk", "कियोस्क"));
  setAppBarChipIcon(kioskChip, kiosk ? AppIcons::fullscreenExit : AppIcons::fullscreen);
  chip(QStringLiteral("adminChip"))->setVisible(administers && sbHasRoute("/admin"_screen));
  m_settings->setVisible(sbHasRoute("/settings"_screen));
  // The subtitle comes first because _refreshPeriod ends in _fitChips, which measures the title
  // with its new text and the chips with their new visibility.
  _refreshSubtitle();
  _refreshPeriod();
}

void SmartBoardAppBar::_refreshPeriod() {
  // The same day's plan the bell rings, numbered as the bell numbers it; the chip always shows.
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  // Day and time both come from the one `now`, so around midnight the plan of one day is not
  // compared with the clock of the next.
  m_periodChip->setLabel(periodChipText(runningTeachingPeriod(
      m_container.read(timetableProvider).state().periodsForDay(now), QTime(now.hour(), now.minute(), now.second()))));
  // A new label can be wider or narrower than the last, which moves the split between title and
  // chips.
  _fitChips();
}

void SmartBoardAppBar::_refreshSubtitle() {
  QStringList parts;
  const auto& school = m_container.read(selectedSchoolProvider).state();
  // Three things must hold before the name is used: the value has arrived, it contains a school,
  // and the name is not empty. Otherwise the school is simply left out.
  if (school.hasValue() && school.value()->has_value() && !(*school.value())->name.isEmpty()) {
    parts << (*school.value())->name;
  }
  // A selected chapter takes precedence over the scan message. With school "Hill School", class
  // "Class_6" and subject "Science" the line reads "Hill School · Class 6 · Science".
  if (const std::optional<ChapterContent>& chapter = m_container.read(selectedChapterProvider).state()) {
    parts << chapterClassLabel(chapter->className) + QStringLiteral(" · ") + chapter->subject;
  } else if (m_container.read(contentScanProvider).state().status == ScanStatus::scanning) {
    parts << ::tr("Scanning content...", "कंटेंट स्कैन हो रहा है...");
  }
  m_subtitle->setText(parts.join(QStringLiteral(" · ")));
  m_subtitle->setVisible(!parts.isEmpty());
}

void SmartBoardAppBar::_fitChips() {
  // The chips take the room they need on one line and the names what is left, down to the title's least
  // room; when that leaves too little for the chips they wrap onto a second line and the bar grows, so
  // that every chip stays in sight and within reach of a finger.
  m_chips->invalidate();
  const QMargins margins = layout()->contentsMargins();
  const int spacing = layout()->spacing();
  // Sums the width that neither title nor chips can use: margins, gaps and the logout button, with
  // the settings button added only while it is shown.
  int fixed = margins.left() + margins.right() + m_logout->sizeHint().width() + 3 * spacing;
  // isVisibleTo gives the button's own state even before the window is on screen, when isVisible
  // would still be false.
  if (m_settings->isVisibleTo(this)) fixed += m_settings->sizeHint().width() + spacing;
  const int oneLine = m_chips->sizeHint().width();
  // A title that needs less than the minimum reserves only what it needs, leaving the rest to the
  // chips.
  const int titleLeast = std::min(kTitleMinWidth, m_titleBlock->sizeHint().width());
  // With a bar 1000 wide, fixed 130 and titleLeast 250, chipRoom is 620: chips asking for 700 get
  // 620 and wrap, chips asking for 500 get 500 and the title may grow to 370. The lower bound of 0
  // covers a bar too narrow for the title alone.
  const int chipRoom = std::max(0, width() - fixed - titleLeast);
  const int chipWidth = std::min(oneLine, chipRoom);
  m_chipRow->setFixedWidth(chipWidth);
  const int chipHeight = m_chips->heightForWidth(chipWidth);
  m_chipRow->setFixedHeight(chipHeight);
  m_titleBlock->setMinimumWidth(titleLeast);
  m_titleBlock->setMaximumWidth(std::max(titleLeast, width() - fixed - chipWidth));
  const int wrapped = chipHeight + 2 * kWrapRoom;
  // If chips are 32 high, one line gives 32 + 16 = 48 and the bar stays at 56; two lines give 32 +
  // 6 + 32 + 16 = 86 and the bar grows.
  setFixedHeight(std::max(kHeight, wrapped));
}

// _fitChips may change the height and so cause another resize. That settles, because the fit
// depends on the width and not on the height.
void SmartBoardAppBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _fitChips();
}

QString SmartBoardAppBar::subtitle() const {
  return m_subtitle->text();
}

void SmartBoardAppBar::_open(const ScreenTarget& path) {
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push(path);
}

void SmartBoardAppBar::_goHome() {
  // Uses the role of the last _refresh. Like _open, it does nothing when no router is found above
  // the bar.
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->go(RouteGuard::homeFor(m_role));
}

// Reports the height _fitChips has fixed, so the layout around the bar makes room for a second
// line of chips.
QSize SmartBoardAppBar::sizeHint() const {
  return {QWidget::sizeHint().width(), height()};
}

// A least width of 0 lets the bar shrink. The default would count the chip row's fixed width from
// the last fit and hold the page at that width.
QSize SmartBoardAppBar::minimumSizeHint() const {
  return {0, height()};
}
