/*
 * Builds the principal's dashboard once, in the constructor, and afterwards keeps it current by
 * writing into the widgets it already holds. The constructor stacks the sections in one column,
 * runs _refresh for the first values and then has the user, attendance, syllabus and academic year
 * providers call _refresh again on a change. _refresh sets what the user's role may see, fills the
 * figure tiles by their object names and rebuilds the subject progress rows. Taps on screen tiles
 * go through _push, while the holiday picker and the syllabus control work on the shared
 * providers. The teaching figures and the weekly report are read from TeachingDayLog.
 */
#include "features/principal/presentation/pages/principal_dashboard_page.h"

#include "core/attendance/attendance_provider.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_screens.h"
#include "core/school_context/presentation/selected_school_banner.h"
#include "core/theme/app_tokens.h"
#include "features/academic_planning/domain/academic_year_notifier.h"
#include "features/academic_planning/domain/syllabus_notifier.h"
#include "features/academic_planning/presentation/academic_year_save.h"
#include "features/quick_teach/presentation/quick_teach_launcher.h"
#include "features/school_bell/presentation/emergency_siren_button.h"
#include "features/schools/presentation/widgets/school_login_code_card.h"
#include "kit/async.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/admin_card_grid.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_hero.h"
#include "shared/widgets/brand_hero_chip.h"
#include "shared/widgets/brand_mark.h"
#include "shared/widgets/brand_primary_action_card.h"
#include "shared/widgets/brand_section.h"
#include "shared/widgets/brand_stat_tile.h"
#include "shared/widgets/current_lesson_card.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/split_row.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace {

constexpr int kFigureGap = AppSpace::m;
constexpr qreal kFigureRatio = 3.6;
// The figure tiles stand four in a row where each gets at least this much.
constexpr int kFigureWidth = 200;

// Four tiles need 800 plus the three gaps between them. Anything narrower goes straight to two
// columns, never three, so a grid of four figures always fills whole rows.
int figureColumns(int width) {
  return width >= 4 * kFigureWidth + 3 * kFigureGap ? 4 : 2;
}

// One tile's fixed parts. `name` becomes the tile's object name and is the key by which setFigure
// and figure() find it again, so it must be unique across both grids of the page.
struct Figure {
  QString name;
  AppIcon icon;
  BiText label;
  QRgb accent;
};

// The value starts out empty; the tile shows a figure only once setFigure has run for its name,
// which the constructor's first _refresh takes care of.
BrandStatTile* figureTile(const Figure& f) {
  auto* tile = new BrandStatTile(f.icon, BiText(), f.label, AppColors::color(f.accent));
  tile->setObjectName(f.name);
  return tile;
}

// Appends the new tiles to `into` without clearing it, so that several grids can collect into one
// list. The dashboard passes m_figures for both of its grids, and a lookup by name then covers all
// eight tiles.
AdminCardGrid* figureGrid(const QList<Figure>& figures, QList<BrandStatTile*>& into, const QString& name) {
  auto* grid = new AdminCardGrid(&figureColumns, kFigureRatio, kFigureGap);
  grid->setObjectName(name);
  for (const Figure& f : figures) {
    BrandStatTile* tile = figureTile(f);
    into << tile;
    grid->addCard(tile);
  }
  return grid;
}

// A name that matches no tile changes nothing and reports nothing, so a misspelt name shows up
// only as a tile that stays empty. The value is moved into the matching tile, which is one more
// reason for names to be unique: a second match would receive a moved-from value.
void setFigure(const QList<BrandStatTile*>& tiles, const QString& name, BiText value) {
  for (BrandStatTile* tile : tiles) {
    if (tile->objectName() == name) tile->setValue(std::move(value));
  }
}

// QString::number ignores the locale, so figures have plain digits without grouping in both
// languages: 1250 stays "1250".
QString figureNumber(qint64 n) {
  return QString::number(n);
}

bool isRole(const AppUser& user, std::initializer_list<UserRole> roles) {
  return std::find(roles.begin(), roles.end(), user.role) != roles.end();
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Each label carries its English and Hindi text together, so one list serves both
// languages. The order here is the order handed to the tile grid.
const QList<RouteTileSection>& PrincipalDashboardPage::tileSections() {
  static const QList<RouteTileSection> sections{
      {"teaching",
       BiText("Teaching & Classroom", "पढ़ाई व कक्षा"),
       AppIcons::classIcon,
       AppColors::color(AppColors::primary),
       {{BiText("Timetable", "समय-सारणी"), AppIcons::schedule, "/timetable"_screen},
        {BiText("Homework", "गृहकार्य"), AppIcons::assignment, "/homework"_screen},
        {BiText("Assessment", "मूल्यांकन"), AppIcons::grading, "/assessment"_screen},
        {BiText("Exams", "परीक्षा"), AppIcons::quiz, "/exams"_screen},
        {BiText("English Lab", "इंग्लिश लैब"), AppIcons::language, "/english_lab"_screen},
        {BiText("AI Teaching", "AI शिक्षण"), AppIcons::smartToy, "/ai_teaching_analytics"_screen},
        {BiText("Online Class Links", "ऑनलाइन क्लास लिंक"), AppIcons::link, "/online_class_links"_screen},
        {BiText("Smart E-Book", "स्मार्ट e-बुक"), AppIcons::menuBook, "/smart_ebook"_screen},
        {BiText("Empty Period", "खाली कालांश"), AppIcons::timer, "/empty_period"_screen},
        {BiText("Assembly", "प्रार्थना सभा"), AppIcons::groups, "/assembly"_screen},
        {BiText("Bell & Announce", "घंटी व घोषणा"), AppIcons::ringingBell, "/bell_announcements"_screen}}},
      {"academic",
       BiText("Academic Intelligence", "शैक्षणिक बुद्धिमत्ता"),
       AppIcons::insights,
       AppColors::color(AppAccents::deepPurple),
       {{BiText("Academic Year", "शैक्षणिक सत्र"), AppIcons::calendarMonth, "/academic_year"_screen},
        {BiText("Subject Completion", "विषय पूर्णता"), AppIcons::factCheck, "/subject_completion"_screen},
        {BiText("Alerts", "चेतावनियाँ"), AppIcons::warning, "/academic_alerts"_screen},
        {BiText("Today's Timeline", "आज का टाइमलाइन"), AppIcons::today, "/today_timeline"_screen},
        {BiText("English Level", "English स्तर"), AppIcons::tune, "/english_level_settings"_screen},
        {BiText("School Mode", "स्कूल मोड"), AppIcons::usb, "/school_mode"_screen}}},
      {"people",
       BiText("Students & Staff", "छात्र व कर्मचारी"),
       AppIcons::groups,
       AppColors::color(AppAccents::teal),
       {{BiText("Students", "छात्र"), AppIcons::people, "/students"_screen},
        {BiText("Attendance", "उपस्थिति"), AppIcons::personCheck, "/attendance"_screen},
        {BiText("Staff", "कर्मचारी"), AppIcons::badge, "/staff"_screen},
        {BiText("Payroll", "वेतन"), AppIcons::wallet, "/payroll"_screen},
        {BiText("Face ID", "फेस ID"), AppIcons::face, "/face_enrollment"_screen},
        {BiText("Certificates", "प्रमाणपत्र"), AppIcons::premiumBadge, "/certificates"_screen},
        {BiText("Communicate", "संवाद"), AppIcons::campaign, "/communication"_screen},
        {BiText("Approvals", "अनुमोदन"), AppIcons::verified, "/user_management"_screen},
        {BiText("Add Teacher", "टीचर जोड़ें"), AppIcons::personAdd, "/add_teacher"_screen}}},
      {"finance",
       BiText("Finance & Administration", "धन व प्रशासन"),
       AppIcons::accountBalance,
       AppColors::color(AppAccents::deepOrange),
       {{BiText("Fees", "शुल्क"), AppIcons::payments, "/fees"_screen},
        {BiText("Payment", "भुगतान"), AppIcons::qrCode, "/school_payment"_screen},
        {BiText("Accounts", "लेखा"), AppIcons::accountBalance, "/accounts"_screen},
        {BiText("Inventory", "इन्वेंटरी"), AppIcons::inventory, "/inventory"_screen},
        {BiText("Hostel", "छात्रावास"), AppIcons::bed, "/hostel"_screen},
        {BiText("School", "स्कूल"), AppIcons::school, "/schools"_screen},
        {BiText("ERP Hub", "ERP हब"), AppIcons::hub, "/erp"_screen},
        {BiText("Templates", "टेम्पलेट"), AppIcons::designServices, "/template_management"_screen},
        {BiText("Analytics", "विश्लेषण"), AppIcons::analytics, "/analytics"_screen},
        {BiText("Calendar", "कैलेंडर"), AppIcons::event, "/calendar"_screen}}},
  };
  return sections;
}

// Formats the date twice because BiText holds both languages; the last argument picks the Hindi
// form. The pattern gives the day without a leading zero and the month in full, as in "5 April
// 2025".
BiText PrincipalDashboardPage::dateText(const kit::LocalDateTime& now) {
  return BiText(kit::formatDate(now, u"d MMMM yyyy", false), kit::formatDate(now, u"d MMMM yyyy", true));
}

// The difference is counted in microseconds, and a day has 86,400,000,000 of them. That is beyond
// a 32-bit int, hence the LL on the first factor. With 36 hours left the result is 1, with 10
// hours left it is 0.
int PrincipalDashboardPage::daysLeft(const kit::LocalDateTime& now, const kit::LocalDateTime& end) {
  // Whole days, cut towards zero, so that the last part-day of the session counts as none.
  const qint64 days = (end - now).count() / (24LL * 3600 * 1'000'000);
  // An end already past gives a negative count, shown as 0, and a very distant end is held at
  // three digits. After the clamp the value fits an int, so the cast loses nothing.
  return static_cast<int>(std::clamp<qint64>(days, 0, 999));
}

// Both limits are exclusive: 3 of 4 chapters is exactly 0.75 and still gets the primary colour,
// and 2 of 5 is exactly 0.4 and still gets the warning colour. A subject without chapters comes in
// as 0 and is a warning too.
QRgb PrincipalDashboardPage::progressColor(double fraction) {
  if (fraction > 0.75) return AppColors::success;
  if (fraction > 0.4) return AppColors::primary;
  return AppColors::warning;
}

// Takes the language as a parameter instead of asking for the current one, so that
// openWeeklyReport can build both texts from the same figures. A week without quiz answers shows a
// dash, which also avoids dividing by zero; 7 right of 9 is 77.8 and shows as 78%.
QString PrincipalDashboardPage::weeklyReportText(const TeachingDayLog::LastDays& week, bool hindi) {
  const QString result = week.total == 0
                             ? QStringLiteral("—")
                             : figureNumber(kit::roundToInt(week.right * 100.0 / week.total)) + "%";
  // Only the first eight names are listed, but the number before them counts all: 11 chapters give
  // "11" followed by eight names in brackets. With no chapters the brackets are dropped and only
  // "0" remains.
  const QString list = week.chapters.mid(0, 8).join(QStringLiteral(", "));
  const QString chapters =
      figureNumber(week.chapters.size()) + (list.isEmpty() ? QString() : " (" + list + ")");
  // The bracket is left open on purpose: each language closes it with its own word, so that 7 of 9
  // ends as "(7/9 correct)" in English.
  const QString score = " (" + figureNumber(week.right) + "/" + figureNumber(week.total);
  QStringList lines;
  if (hindi) {
    lines << QStringLiteral("नमस्ते 🙏") << QStringLiteral("इस सप्ताह विद्यालय में AI शिक्षक ने पढ़ाया:")
          << QStringLiteral("📚 अध्याय: ") + chapters
          << QStringLiteral("⏱️ कुल पढ़ाई: ") + figureNumber(week.minutes) +
                 QStringLiteral(" मिनट")
          << QStringLiteral("🎯 कक्षा क्विज़ प्रदर्शन: ") + result + score + QStringLiteral(" सही)");
  } else {
    lines << QStringLiteral("Namaste 🙏") << QStringLiteral("This week the AI teacher taught in school:")
          << QStringLiteral("📚 Chapters: ") + chapters
          << QStringLiteral("⏱️ Total teaching: ") + figureNumber(week.minutes) + QStringLiteral(" min")
          << QStringLiteral("🎯 Class quiz result: ") + result + score + QStringLiteral(" correct)");
  }
  lines << QStringLiteral("- Lumora");
  return lines.join('\n');
}


PrincipalDashboardPage::PrincipalDashboardPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("PrincipalDashboardPage"));
  m_column = new PageColumn({.width = PageColumn::Width::dashboard,
                             .spacing = AppSpace::l,
                             .name = QStringLiteral("principalDashboardColumn")});

  // Built for every user, whatever the role; _refresh decides whether it is visible, since the
  // user can change while the page is open.
  m_banner = m_column->add(new SelectedSchoolBanner(m_container, QStringLiteral("/principal")));
  m_banner->setObjectName(QStringLiteral("selectedSchoolBanner"));

  auto* chip = new BrandHeroChip(AppIcons::calendarToday, dateText(kit::LocalDateTime::now()));
  chip->setObjectName(QStringLiteral("dateChip"));
  auto* hero = new BrandHero(BiText("Principal Dashboard", "प्रधानाचार्य डैशबोर्ड"),
                             BiText("Everything about your school, in one place",
                                    "आपके विद्यालय की हर जानकारी, एक जगह"),
                             {chip});
  hero->setObjectName(QStringLiteral("principalHero"));
  m_column->add(hero);

  m_column->add(new QuickTeachLauncher(m_container));

  auto* board = new BrandPrimaryActionCard(BiText("Smart Board", "स्मार्ट बोर्ड"),
                                           BiText("AI teacher can teach live now", "AI टीचर अभी लाइव पढ़ा सकता है"),
                                           BiText("Open", "खोलें"), AppIcons::smartDisplay,
                                           [this] { _push("/smart_board"_screen); });
  board->setObjectName(QStringLiteral("smartBoardCard"));
  // The emergency siren beside the card, in its small form, as high as the card's box (inside its shadow).
  auto* siren = new QWidget;
  siren->setObjectName(QStringLiteral("sirenSlot"));
  auto* sirenColumn = new QVBoxLayout(siren);
  const QRectF boardBox = board->cardRect();
  // The margins cut the slot down to the card's drawn box: a box from 6 to 114 in a widget 120
  // high gives 6 above and 6 below. QRectF::bottom() is the true lower edge, unlike QRect's, so no
  // extra pixel needs to be added.
  sirenColumn->setContentsMargins(0, qRound(boardBox.top()), 0, qRound(board->height() - boardBox.bottom()));
  sirenColumn->addWidget(new EmergencySirenButton(m_container, true), 1);
  auto* boardRow = new SplitRow(board, siren, {.sideBySideFrom = 620, .leadingShare = 3, .trailingShare = 2});
  boardRow->setObjectName(QStringLiteral("smartBoardRow"));
  m_column->add(boardRow);

  m_column->add(new CurrentLessonCard(m_container));

  m_column->add(figureGrid(
      {{"presentToday", AppIcons::personCheck, BiText("Present Today", "आज उपस्थित"), AppColors::success},
       {"syllabusDone", AppIcons::menuBook, BiText("Syllabus Done", "पाठ्यक्रम पूर्ण"), AppColors::primary},
       {"chaptersDone", AppIcons::checkCircle, BiText("Chapters Done", "अध्याय पूर्ण"), AppAccents::deepPurple},
       {"daysLeft", AppIcons::calendarMonth, BiText("Days left in session", "सत्र के शेष दिन"),
        AppAccents::deepOrange}},
      m_figures, QStringLiteral("figureGrid")));

  auto* weekly = new AppButton(BiText("Weekly report", "साप्ताहिक रिपोर्ट"), [this] { openWeeklyReport(); },
                               {.icon = AppIcons::share, .variant = AppButtonVariant::text});
  weekly->setObjectName(QStringLiteral("weeklyReportButton"));
  auto* proof = new BrandSection(
      BiText("Today's Teaching Proof", "आज की पढ़ाई का सबूत"), AppIcons::verified,
      figureGrid({{"aiTaughtToday", AppIcons::smartToy, BiText("AI taught today", "आज AI ने पढ़ाया"),
                   AppColors::primary},
                  {"chaptersToday", AppIcons::menuBook, BiText("Chapters today", "आज के अध्याय"), AppAccents::teal},
                  {"quizCorrect", AppIcons::quiz, BiText("Quiz correct", "क्विज़ सही"), AppColors::success},
                  {"classStars", AppIcons::star, BiText("Class stars", "कक्षा के सितारे"), AppColors::brandAccent}},
                 m_figures, QStringLiteral("proofGrid")),
      weekly);
  proof->setObjectName(QStringLiteral("todayProof"));
  m_column->add(proof);

  m_column->add(new SchoolLoginCodeCard(m_container));

  RouteTileGrid::addSections(m_column, tileSections(), [this](const QString& route) { _push(route); });

  // Stays empty here; _refreshProgress fills it and casts its layout to QVBoxLayout without a
  // check, so a change of the layout's type must be made in both places.
  m_progressBody = new QWidget;
  m_progressBody->setObjectName(QStringLiteral("subjectProgressBody"));
  auto* progressLayout = new QVBoxLayout(m_progressBody);
  progressLayout->setContentsMargins(0, 0, 0, 0);
  progressLayout->setSpacing(AppSpace::s);
  auto* progress =
      new BrandSection(BiText("Subject-wise Progress", "विषय-अनुसार प्रगति"), AppIcons::barChart, m_progressBody);
  progress->setObjectName(QStringLiteral("subjectProgress"));

  // A row of the controls section, which either opens a screen through `route` or runs `action`.
  // `name` is used only by rows without a route, as in "control:addHoliday"; the others are named
  // after their route's location.
  struct ControlSpec {
    BiText title;
    BiText subtitle;
    AppIcon icon;
    ScreenTarget route;  // empty: the row runs `action` where it stands
    QString name{};
    std::function<void()> action{};
  };
  const ControlSpec controls[] = {
      {BiText("Edit Timetable", "समय-सारणी संपादित करें"), BiText("Modify period schedule", "कालांश समय बदलें"),
       AppIcons::schedule, "/timetable"_screen},
      {BiText("Add Holiday", "अवकाश जोड़ें"), BiText("Mark date as holiday", "तारीख़ को अवकाश चिह्नित करें"),
       AppIcons::event, {}, QStringLiteral("addHoliday"), [this] { openHolidayPicker(); }},
      {BiText("AI Teaching Report", "AI शिक्षण रिपोर्ट"),
       BiText("Chapters, hours, quiz accuracy", "चैप्टर, घंटे, क्विज़ सटीकता"), AppIcons::insights,
       "/ai_teaching_analytics"_screen},
      {BiText("Regenerate Syllabus", "पाठ्यक्रम पुनः बनाएं"),
       BiText("Recalculate chapter distribution", "अध्याय वितरण पुनः गणना करें"), AppIcons::refresh, {},
       QStringLiteral("regenerateSyllabus"), [this] { _regenerateSyllabus(); }},
  };
  auto* controlsBody = new QWidget;
  auto* controlsLayout = new QVBoxLayout(controlsBody);
  controlsLayout->setContentsMargins(0, 0, 0, 0);
  controlsLayout->setSpacing(AppSpace::s);
  for (const ControlSpec& c : controls) {
    // A row that opens a screen is left out when ScreenEntries does not show that screen. Rows
    // that run an action have no route to test and are always added.
    if (!c.route.isEmpty() && !ScreenEntries::shows(c.route)) continue;
    std::function<void()> onTap = c.action;
    // The location is captured by value because `controls` is local to the constructor and is gone
    // by the time the row is tapped.
    if (!c.route.isEmpty()) onTap = [this, route = c.route.location()] { _push(route); };
    auto* row = new AppListTile(c.title, std::move(onTap),
                                {.icon = c.icon,
                                 .lines = {c.subtitle},
                                 .name = QStringLiteral("control:") + (c.route.isEmpty() ? c.name : c.route.location())});
    controlsLayout->addWidget(row);
  }
  // Must be read after the loop, once the rows are in. _refresh combines it with the user's role,
  // so that the section never appears without rows.
  m_anyControl = controlsLayout->count() > 0;
  m_controls = new BrandSection(BiText("Principal Controls", "प्रधानाचार्य नियंत्रण"), AppIcons::adminPanelSettings,
                                controlsBody);
  m_controls->setObjectName(QStringLiteral("principalControls"));
  auto* progressRow = new SplitRow(progress, m_controls, {.sideBySideFrom = 900});
  progressRow->setObjectName(QStringLiteral("progressRow"));
  m_column->add(progressRow);

  auto* footer = new QWidget;
  footer->setObjectName(QStringLiteral("dashboardFooter"));
  auto* footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(0, AppSpace::s, 0, AppSpace::s);
  footerRow->setSpacing(AppSpace::s);
  footerRow->addStretch(1);
  footerRow->addWidget(new BrandMark(22));
  footerRow->addWidget(new AppText(BiText("Lumora · Smart Education for Every School",
                                          "Lumora · हर विद्यालय के लिए स्मार्ट शिक्षा"),
                                   {.role = AppType::caption, .color = AppColors::secondaryText, .wrap = false}));
  footerRow->addStretch(1);
  // The effect applies to the footer as a whole, so the mark and the text fade together. Setting
  // it hands its ownership to the footer.
  auto* fade = new QGraphicsOpacityEffect(footer);
  fade->setOpacity(0.6);
  footer->setGraphicsEffect(fade);
  m_column->add(footer);
  m_column->addStretch(1);

  AppPageScaffold::fill(this, container, BiText("Principal Dashboard", "प्रधानाचार्य"), m_column, {.showBackButton = false});

  // Has to come after every widget that _refresh touches has been made: the banner, the controls
  // section, the progress body with its layout and the tiles of both grids. Without this call the
  // page would stay blank until one of the providers changed.
  _refresh();
  // Attendance is followed through its provider: the attendance screens build it anew.
  m_container.listen(currentUserProvider, this, [this] { _refresh(); });
  // All the providers share one handler, which rereads everything, so the order in which they
  // change does not matter. A further provider read in _refresh needs its own listen here, or its
  // changes will not reach the page.
  m_container.listen(attendanceProvider, this, [this] { _refresh(); });
  m_container.listen(syllabusProvider, this, [this] { _refresh(); });
  m_container.listen(academicYearProvider, this, [this] { _refresh(); });
}

void PrincipalDashboardPage::_regenerateSyllabus() {
  // At once and without a word; the figures follow the plan through its provider. Only a refusal is told.
  if (const std::optional<QString> refused = m_container.read(syllabusProvider).generateSchedule()) {
    AppSnackBar::show(this, *refused);
  }
}

// Offers the days from 1 April of the current calendar year to 31 March of the next: on 10
// November 2025 that is 1 April 2025 to 31 March 2026. The chosen day is handled in the callback,
// after this method has returned the open dialog.
AppDialog* PrincipalDashboardPage::openHolidayPicker() {
  const QDate today = kit::LocalDateTime::now().toQDate();
  // From January to March today lies before the first day offered: the picker opens on that day then.
  return DatePickerDialog::open(
      this,
      {.initial = today,
       .first = QDate(today.year(), 4, 1),
       .last = QDate(today.year() + 1, 3, 31),
       .title = BiText("Select Holiday Date", "अवकाश की तारीख़ चुनें")},
      [self = QPointer<PrincipalDashboardPage>(this)](QDate day) {
        // The page may be destroyed before a day is chosen; the QPointer is null then and the
        // choice is dropped.
        if (!self) return;
        // The year is read when the day is chosen, not when the picker opens, so the holiday is
        // added to the state as it is then, including any change made meanwhile.
        AcademicYearNotifier& year = self->m_container.read(academicYearProvider);
        AcademicYear changed = year.state().withHoliday(kit::LocalDateTime::fromQDate(day));
        // The save runs on by itself and the callback does not wait for it. `changed` is moved
        // into it and must not be used afterwards.
        kit::detached(saveAcademicYearFrom(self.data(), &year, std::move(changed)), QStringLiteral("holiday save"));
      });
}

// The router is looked up from this widget at each tap. Where none is found the tap does nothing.
void PrincipalDashboardPage::_push(const QString& route) {
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push(route);
}

// Reads back what a tile shows, by the same names that setFigure writes to. An unknown name gives
// an empty string, which looks the same as a tile that has no value yet.
QString PrincipalDashboardPage::figure(const QString& name) const {
  for (BrandStatTile* tile : m_figures) {
    if (tile->objectName() == name) return tile->value();
  }
  return {};
}

// Writes every value anew from the current states and keeps nothing from the previous run, so it
// can be called any number of times and in any order of provider changes.
void PrincipalDashboardPage::_refresh() {
  const AppUser& user = m_container.read(currentUserProvider);
  // The two role lists overlap only in superAdmin, who sees both the banner and the controls. An
  // ngoAdmin sees just the banner, a principal just the controls, and any other role neither.
  m_banner->setVisible(isRole(user, {UserRole::superAdmin, UserRole::ngoAdmin}));
  m_controls->setVisible(isRole(user, {UserRole::principal, UserRole::superAdmin}) &&
                         m_anyControl);

  // Reading attendance may fail before a class is chosen: no attendance then.
  int present = 0;
  int total = 0;
  // Both counts start at 0, so when the read throws the tile shows "0/0" and the rest of the
  // refresh still runs. Without the catch the figures below would not be updated, and the
  // constructor's own call would fail.
  try {
    const DailyAttendanceState& day = m_container.read(attendanceProvider).state();
    present = day.presentCount();
    // The second number is the count of entries in the status map: 28 present among 30 entries
    // shows as "28/30".
    total = static_cast<int>(day.statusMap.size());
  } catch (const std::exception&) {
  }
  setFigure(m_figures, "presentToday", figureNumber(present) + "/" + figureNumber(total));

  const SyllabusState& plan = m_container.read(syllabusProvider).state();
  // The percentage is cut, not rounded: a progress of 0.996 shows as 99%, so that 100% does not
  // appear before the work is complete. The weekly report rounds its quiz result instead.
  setFigure(m_figures, "syllabusDone", figureNumber(static_cast<qint64>(plan.overallProgress() * 100)) + "%");
  setFigure(m_figures, "chaptersDone",
            figureNumber(plan.completedChapters()) + "/" + figureNumber(plan.totalChapters()));
  const AcademicYear& year = m_container.read(academicYearProvider).state();
  setFigure(m_figures, "daysLeft", figureNumber(daysLeft(kit::LocalDateTime::now(), year.end)));

  _refreshTeachingProof();
  _refreshProgress(plan);
}

// Takes one snapshot of the day for all four tiles, so their figures belong together.
void PrincipalDashboardPage::_refreshTeachingProof() {
  const TeachingDayLog::Today today = TeachingDayLog::today();
  // The minutes need a text for each language because the unit is translated; the other figures
  // read the same in both.
  setFigure(
      m_figures, "aiTaughtToday",
      BiText(figureNumber(today.minutes) + " min", figureNumber(today.minutes) + QStringLiteral(" मिनट")));
  setFigure(m_figures, "chaptersToday", figureNumber(today.chapters.size()));
  // A day without quiz answers shows a dash instead of "0/0"; 4 right of 5 shows "4/5".
  setFigure(
      m_figures, "quizCorrect",
      today.total == 0 ? QStringLiteral("—") : figureNumber(today.right) + "/" + figureNumber(today.total));
  setFigure(m_figures, "classStars", figureNumber(today.stars));
}

// Throws the old rows away and builds new ones, so classes and subjects may come and go between
// two refreshes. The clearing has to come first, or it would take the new rows with it.
void PrincipalDashboardPage::_refreshProgress(const SyllabusState& plan) {
  LayoutTools::clearLater(m_progressBody);
  auto* layout = static_cast<QVBoxLayout*>(m_progressBody->layout());
  // Without a plan the loop below would leave the section empty, so a hint says how to get one.
  // The next refresh clears the hint like any other row.
  if (plan.totalChapters() == 0) {
    layout->addWidget(new AppText(BiText("Generate syllabus schedule to see subject-wise progress.",
                                         "विषयवार प्रगति देखने के लिए पाठ्यक्रम शेड्यूल बनाएं।"),
                                  {.color = AppColors::secondaryText, .name = QStringLiteral("progressHint")}));
    return;
  }
  for (const auto& [className, subjects] : plan.byClass()) {
    // The replacement needs a copy, since the key of the plan's map must stay as it is. A name
    // such as "class_6" is shown as "class 6".
    QString shownClass = className;
    shownClass.replace('_', ' ');
    layout->addWidget(new AppText(BiText(shownClass), {.role = AppType::label, .name = QStringLiteral("progressClass")}));
    for (const SubjectProgress& s : subjects) {
      auto* line = new QWidget;
      line->setObjectName(QStringLiteral("subjectLine"));
      auto* rows = new QVBoxLayout(line);
      rows->setContentsMargins(0, 0, 0, AppSpace::xs);
      rows->setSpacing(AppSpace::xs);
      auto* texts = new QHBoxLayout;
      texts->addWidget(new AppText(BiText(s.subject), {.name = QStringLiteral("subjectName")}), 1);
      const QString counts = figureNumber(s.completed) + " / " + figureNumber(s.total);
      texts->addWidget(new AppText(BiText(counts + " chapters", counts + QStringLiteral(" अध्याय")),
                                   {.role = AppType::caption, .color = AppColors::secondaryText, .wrap = false,
                                    .name = QStringLiteral("subjectCount")}));
      rows->addLayout(texts);
      // The cast comes before the division, as two whole numbers would give 0 for anything
      // unfinished: 3 of 8 is 0.375 and gets the warning colour. A subject with no chapters counts
      // as 0 instead of dividing by zero. Length and colour of the bar both follow this one
      // fraction.
      const double fraction = s.total > 0 ? static_cast<double>(s.completed) / s.total : 0;
      auto* bar = new ProgressLine(AppColors::fieldFill, progressColor(fraction), 6);
      bar->setObjectName(QStringLiteral("subjectBar"));
      bar->setFraction(fraction);
      rows->addWidget(bar);
      layout->addWidget(line);
    }
  }
}

// Reads the log once and builds both languages from that one reading, so the two texts cannot
// differ in their figures. The dialog is returned while still open; copying happens later, in the
// handler connected below.
AppDialog* PrincipalDashboardPage::openWeeklyReport() {
  const TeachingDayLog::LastDays week = TeachingDayLog::lastDays();
  const BiText text(weeklyReportText(week, false), weeklyReportText(week, true));
  auto* body = new AppText(text, {.selectable = true, .name = QStringLiteral("weeklyReportBody")});
  body->setMaximumWidth(480);
  AppDialog* dialog = AppDialog::open(
      this, {.title = BiText("Weekly Parent Report", "साप्ताहिक अभिभावक रिपोर्ट"),
             .content = body,
             .buttons = {{.label = BiText("Close", "बंद करें"), .name = QStringLiteral("close")},
                         {.label = BiText("Copy", "कॉपी करें"), .tone = DialogTone::primary,
                          .name = QStringLiteral("copy")}},
             .name = QStringLiteral("weeklyReport")});
  QPointer<PrincipalDashboardPage> self(this);
  // Passing `this` as the context ends the connection when the page is destroyed. The text is
  // captured by value because the local one is gone when the dialog is answered.
  connect(dialog, &AppDialog::answered, this, [self, text](int index) {
    // The index follows the order of the buttons above: 0 is Close, 1 is Copy. Reordering or
    // adding buttons there means changing this number too.
    if (index != 1 || !self) return;
    QGuiApplication::clipboard()->setText(text.text());
    AppSnackBar::show(self, ::tr("Copied — paste into the WhatsApp group", "कॉपी हो गया — WhatsApp समूह में चिपकाएँ"));
  });
  return dialog;
}
