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
#include "features/smart_board/presentation/pages/smart_board/period_chip.h"
#include "features/smart_board/presentation/pages/smart_board/role_badge.h"
#include "features/smart_board/presentation/providers/smart_board_cells.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/brand_mark.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/circular_progress.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr qreal kMarkSize = 30;
constexpr int kChipSpacing = 6;
constexpr int kTrailingGap = 4;
constexpr int kSpinnerSize = 16;
// The least room the mark, the names and the badge keep when the chips ask for more than there is.
constexpr int kTitleMinWidth = 250;

// A chip whose screen is not built yet is hidden.
bool sbHasRoute(const QString& path) {
  return ScreenEntries::shows(path);
}

// The row of chips: as wide as its chips when there is room, scrolled sideways by the wheel when not.
class SbChipStrip : public QScrollArea {
 public:
  explicit SbChipStrip(QWidget* row, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    viewport()->setAutoFillBackground(false);
    setWidget(row);
    // The bar's own surface shows through (setWidget turns the fill on).
    row->setAutoFillBackground(false);
  }
  QSize sizeHint() const override { return widget()->sizeHint(); }
  QSize minimumSizeHint() const override { return {0, widget()->minimumSizeHint().height()}; }

 protected:
  void wheelEvent(QWheelEvent* event) override {
    const QPoint delta = event->angleDelta();
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()));
    event->accept();
  }
};

QString classLabel(const QString& className) {
  QString shown = className;
  return shown.replace(QLatin1Char('_'), QLatin1Char(' '));
}

}  // namespace

SmartBoardAppBar::SmartBoardAppBar(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("smartBoardAppBar"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, AppColors::color(AppColors::surface));
  palette.setColor(QPalette::WindowText, AppColors::color(AppColors::onSurface));
  setPalette(palette);
  setFixedHeight(kHeight);
  _build();

  const auto refresh = [this] { _refresh(); };
  m_container.listen(currentUserProvider, this, refresh);
  m_container.listen(selectedSchoolProvider, this, refresh);
  for (kit::NotifierBase* n : std::initializer_list<kit::NotifierBase*>{
           &m_container.read(kioskModeProvider), &m_container.read(selectedChapterProvider),
           &m_container.read(contentScanProvider), &m_container.read(sbRegisterShownProvider)}) {
    kit::subscribe(this, n, refresh);
  }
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

  auto* chipRow = new QWidget;
  m_chips = new QHBoxLayout(chipRow);
  m_chips->setContentsMargins(0, 0, 0, 0);
  m_chips->setSpacing(kChipSpacing);
  m_chips->addStretch(1);
  m_chipScroll = new SbChipStrip(chipRow, this);
  m_chipScroll->setObjectName(QStringLiteral("appBarChips"));
  row->addWidget(m_chipScroll, 0);

  _addChip(new AppBarChip(AppIcons::home, BiText("Dashboard", "डैशबोर्ड"), AppColors::blueGrey,
                          [this] { _goHome(); }, {.name = QStringLiteral("dashboardChip")}));
  _addChip(new AppBarChip(
      AppIcons::folderOpen, BiText("Scan", "स्कैन"), AppColors::accentTeal,
      [this] { m_container.read(contentScanProvider).startScan(); },
      {.name = QStringLiteral("scanChip")}));
  m_scanSpinner = new CircularProgress(AppColors::color(AppColors::accentTeal), kSpinnerSize, 2);
  m_scanSpinner->setObjectName(QStringLiteral("scanSpinner"));
  m_chips->addWidget(m_scanSpinner, 0, Qt::AlignVCenter);
  _addChip(new AppBarChip(AppIcons::drawingPen, BiText("Whiteboard", "व्हाइटबोर्ड"), AppColors::primary,
                          [this] { _open(QStringLiteral("/whiteboard")); },
                          {.name = QStringLiteral("whiteboardChip")}));
  _addChip(new AppBarChip(AppIcons::videoLibrary, BiText("Library", "लाइब्रेरी"), AppColors::accentPurple,
                          [this] { _open(QStringLiteral("/content_library")); },
                          {.name = QStringLiteral("libraryChip")}));
  _addChip(new AppBarChip(AppIcons::movie, BiText("Video", "वीडियो"), AppColors::secondary,
                          [this] { _open(QStringLiteral("/manual_video")); },
                          {.name = QStringLiteral("videoChip")}));
  _addChip(new AppBarChip(AppIcons::smartDisplay, BiText("YouTube", "यूट्यूब"), AppColors::videoSiteRed,
                          [this] { _open(QStringLiteral("/youtube")); },
                          {.name = QStringLiteral("youtubeChip")}));
  _addChip(new AppBarChip(AppIcons::gridView, BiText("Class Register", "कक्षा रजिस्टर"),
                          AppColors::accentPurple,
                          [this] {
                            auto& shown = m_container.read(sbRegisterShownProvider);
                            shown.setState(!shown.state());
                          },
                          {.name = QStringLiteral("registerChip")}));
  _addChip(new AppBarChip(AppIcons::camera, BiText("Attendance", "हाज़िरी"), AppColors::accentPink,
                          [this] { _open(QStringLiteral("/face_attendance")); },
                          {.name = QStringLiteral("attendanceChip")}));
  // The icon set has no voice glyph: the speaker stands in.
  _addChip(new AppBarChip(AppIcons::volumeUp, BiText("Voice", "आवाज़"), AppColors::success,
                          [this] { showVoicePicker(this, m_container); }, {.name = QStringLiteral("voiceChip")}));
  _addChip(new AppBarChip(AppIcons::fullscreen, BiText("Kiosk", "कियोस्क"), AppColors::warningDark,
                          [this] {
                            KioskModeNotifier& kiosk = m_container.read(kioskModeProvider);
                            kiosk.startSetEnabled(!kiosk.isEnabled());
                          },
                          {.name = QStringLiteral("kioskChip")}));
  _addChip(new PeriodChip);
  _addChip(new AppBarChip(AppIcons::adminPanelSettings, BiText("Admin"), AppColors::saffron,
                          [this] { _open(QStringLiteral("/admin")); },
                          {.name = QStringLiteral("adminChip")}));

  m_settings = AppBarActions::icon(
      AppIcons::settings, [this] { _open(QStringLiteral("/settings")); }, BiText("Settings", "सेटिंग्स"));
  m_settings->setObjectName(QStringLiteral("settingsButton"));
  m_settings->setForeground(AppColors::color(AppColors::onSurface));
  row->addWidget(m_settings, 0, Qt::AlignVCenter);
  m_logout = new CommonLogoutButton(true, AppColors::color(AppColors::onSurface), this);
  m_logout->setObjectName(QStringLiteral("logoutButton"));
  row->addWidget(m_logout, 0, Qt::AlignVCenter);
}

AppBarChip* SmartBoardAppBar::_addChip(AppBarChip* chip) {
  m_chips->addWidget(chip, 0, Qt::AlignVCenter);
  m_allChips << chip;
  return chip;
}

AppBarChip* SmartBoardAppBar::chip(const QString& name) const {
  for (const QPointer<AppBarChip>& c : m_allChips) {
    if (c && c->objectName() == name) return c;
  }
  return nullptr;
}

void SmartBoardAppBar::_refresh() {
  const UserRole role = m_container.read(currentUserProvider).role;
  if (!m_badge || role != m_role) {
    delete m_badge;
    m_badge = new RoleBadge(role);
    m_titleRow->addWidget(m_badge, 0, Qt::AlignVCenter);
  }
  m_role = role;

  const bool scanning = m_container.read(contentScanProvider).state().status == ScanStatus::scanning;
  const bool kiosk = m_container.read(kioskModeProvider).state();
  const bool registerShown = m_container.read(sbRegisterShownProvider).state();
  const bool administers = role == UserRole::superAdmin || role == UserRole::ngoAdmin;

  chip(QStringLiteral("dashboardChip"))->setVisible(sbHasRoute(RouteGuard::homeFor(role)));
  chip(QStringLiteral("scanChip"))->setVisible(!scanning);
  m_scanSpinner->setVisible(scanning);
  for (const auto& [name, path] :
       std::initializer_list<std::pair<const char*, const char*>>{{"whiteboardChip", "/whiteboard"},
                                                                  {"libraryChip", "/content_library"},
                                                                  {"videoChip", "/manual_video"},
                                                                  {"youtubeChip", "/youtube"},
                                                                  {"attendanceChip", "/face_attendance"}}) {
    chip(QString::fromLatin1(name))->setVisible(sbHasRoute(QString::fromLatin1(path)));
  }
  chip(QStringLiteral("registerChip"))
      ->setColor(registerShown ? AppColors::accentLightPurple : AppColors::accentPurple);
  AppBarChip* kioskChip = chip(QStringLiteral("kioskChip"));
  kioskChip->setLabel(kiosk ? BiText("Exit", "बाहर") : BiText("Kiosk", "कियोस्क"));
  kioskChip->setChipIcon(kiosk ? AppIcons::fullscreenExit : AppIcons::fullscreen);
  chip(QStringLiteral("adminChip"))->setVisible(administers && sbHasRoute(QStringLiteral("/admin")));
  m_settings->setVisible(sbHasRoute(QStringLiteral("/settings")));
  _refreshSubtitle();
  _fitChips();
}

void SmartBoardAppBar::_refreshSubtitle() {
  QStringList parts;
  const auto& school = m_container.read(selectedSchoolProvider).state();
  if (school.hasValue() && school.value()->has_value() && !(*school.value())->name.isEmpty()) {
    parts << (*school.value())->name;
  }
  if (const std::optional<ChapterContent>& chapter = m_container.read(selectedChapterProvider).state()) {
    parts << classLabel(chapter->className) + QStringLiteral(" · ") + chapter->subject;
  } else if (m_container.read(contentScanProvider).state().status == ScanStatus::scanning) {
    parts << ::tr("Scanning content...", "कंटेंट स्कैन हो रहा है...");
  }
  m_subtitle->setText(parts.join(QStringLiteral(" · ")));
  m_subtitle->setVisible(!parts.isEmpty());
}

void SmartBoardAppBar::_fitChips() {
  // The chips take the room they need and the names what is left, down to the title's least room;
  // narrower than that the chips scroll.
  QWidget* row = m_chipScroll->widget();
  row->layout()->invalidate();
  const int chips = row->sizeHint().width();
  m_chipScroll->setMaximumWidth(chips);
  const QMargins margins = layout()->contentsMargins();
  const int spacing = layout()->spacing();
  int fixed = margins.left() + margins.right() + m_logout->sizeHint().width() + 3 * spacing;
  if (m_settings->isVisibleTo(this)) fixed += m_settings->sizeHint().width() + spacing;
  m_titleBlock->setMinimumWidth(std::min(kTitleMinWidth, m_titleBlock->sizeHint().width()));
  m_titleBlock->setMaximumWidth(std::max(kTitleMinWidth, width() - fixed - chips));
}

void SmartBoardAppBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _fitChips();
}

QString SmartBoardAppBar::subtitle() const {
  return m_subtitle->text();
}

void SmartBoardAppBar::_open(const QString& path) {
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push(path);
}

void SmartBoardAppBar::_goHome() {
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->go(RouteGuard::homeFor(m_role));
}

QSize SmartBoardAppBar::sizeHint() const {
  return {QWidget::sizeHint().width(), kHeight};
}

QSize SmartBoardAppBar::minimumSizeHint() const {
  return {0, kHeight};
}
