/*
 * Builds the student's home page once, in the constructor, and later rewrites just the goal card
 * and the values of the four figure tiles. The figures travel from StudentProgressService through
 * _read() into m_progress, and _render() draws them from there. reload() repeats that path, both
 * for the refresh button and after a choice in pickGoal(). m_keeps is settled first, since it
 * decides whether reading may write and whether the goal can be changed. The section tiles come
 * from a fixed table, and each opens either an app route or a page of the public web site.
 */
#include "features/student/presentation/student_dashboard_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/config/deployment_settings.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_screens.h"
#include "core/theme/app_tokens.h"
#include "features/quick_teach/presentation/quick_teach_launcher.h"
#include "features/web/presentation/in_app_web_page.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/admin_card_grid.h"
#include "shared/widgets/ai_glow_button.h"
#include "shared/widgets/app_bottom_sheet.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_action_tile.h"
#include "shared/widgets/brand_hero.h"
#include "shared/widgets/brand_hero_chip.h"
#include "shared/widgets/brand_mark.h"
#include "shared/widgets/brand_section.h"
#include "shared/widgets/brand_stat_tile.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/route_tile_grid.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr qreal kStudentFigureRatio = 3.6;
constexpr qreal kStudentTileRatio = 0.9;

// Four columns need 200 pixels each plus the three gaps between them. Below that the four figures
// stand two by two, so no row is left half empty.
int studentFigureColumns(int width) {
  return width >= 4 * 200 + 3 * AppSpace::m ? 4 : 2;
}

// One tile of the sections: a screen of the route table, or a page of the product's web site.
struct StudentTile {
  BiText label;
  AppIcon icon;
  // Stays at its default for a web tile; the constructor reads it just when `web` is empty.
  ScreenTarget route{};
  // The part of the web address from "#/" on. Its being empty is what marks the tile as a route
  // tile.
  QString web{};
  // The title handed to the web page when it opens, which may be shorter than the tile's label.
  BiText webTitle{};
};

struct StudentSection {
  // Used in the object names, so "study" gives "tiles_study" for the grid and "section_study" for
  // the card.
  QString id;
  BiText title;
  AppIcon icon;
  QList<StudentTile> tiles;
};

// Sections and tiles appear on the page in the order written here. The tile values go by position
// (label, icon, route, web, web title), so a web tile needs an empty {} in the route's place.
QList<StudentSection> studentSections() {
  return {
      {QStringLiteral("study"),
       BiText("Study", "पढ़ाई"),
       AppIcons::menuBook,
       {{BiText("Chapter videos", "अध्याय वीडियो"), AppIcons::videoLibrary, "/smart_board"_screen},
        {BiText("Smart e-Book", "स्मार्ट eबुक"), AppIcons::autoStories, "/smart_ebook"_screen},
        {BiText("Free eBooks + Q&A", "मुफ़्त eबुक + प्रश्न-उत्तर"),
         AppIcons::book,
         {},
         QStringLiteral("#/ebooks"),
         BiText("Free eBooks", "मुफ़्त eबुक")},
        {BiText("Online videos", "ऑनलाइन वीडियो"),
         AppIcons::smartDisplay,
         {},
         QStringLiteral("#/learn"),
         BiText("Online Videos", "ऑनलाइन वीडियो")},
        {BiText("Live class", "लाइव क्लास"), AppIcons::tv, "/live_class"_screen},
        {BiText("Chapter library", "अध्याय लाइब्रेरी"), AppIcons::localLibrary, "/content_library"_screen}}},
      {QStringLiteral("practice"),
       BiText("Practice", "अभ्यास"),
       AppIcons::editNote,
       {{BiText("Quiz & scores", "क्विज़ व अंक"), AppIcons::quiz, "/assessment"_screen},
        {BiText("Homework", "गृहकार्य"), AppIcons::homeWork, "/homework"_screen},
        {BiText("Whiteboard", "व्हाइटबोर्ड"), AppIcons::drawingPen, "/whiteboard"_screen},
        {BiText("English Lab", "इंग्लिश लैब"), AppIcons::language, "/english_lab"_screen},
        {BiText("English level test", "अंग्रेज़ी स्तर टेस्ट"), AppIcons::grading, "/english_level_test"_screen},
        {BiText("Calendar", "कैलेंडर"), AppIcons::calendarMonth, "/calendar"_screen}}},
      {QStringLiteral("board"),
       BiText("Board exam corner", "बोर्ड परीक्षा कोना"),
       AppIcons::school,
       {{BiText("Class 10 board", "कक्षा 10 बोर्ड"),
         AppIcons::school,
         {},
         QStringLiteral("#/learn~~Class 10"),
         BiText("Class 10", "कक्षा 10")},
        {BiText("Class 12 board", "कक्षा 12 बोर्ड"),
         AppIcons::school,
         {},
         QStringLiteral("#/learn~~Class 12"),
         BiText("Class 12", "कक्षा 12")},
        {BiText("Question–Answer PDFs", "प्रश्न-उत्तर PDF"),
         AppIcons::pictureAsPdf,
         {},
         QStringLiteral("#/ebooks"),
         BiText("Question–Answer", "प्रश्न-उत्तर")},
        {BiText("My profile", "मेरी प्रोफ़ाइल"), AppIcons::person, "/profile"_screen}}},
  };
}

}  // namespace

// The order matters: m_keeps must be set before the first _read(), and the goal slot and the
// figure tiles must exist before _render() runs at the end.
StudentDashboardPage::StudentDashboardPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("StudentDashboardPage"));
  const AuthSessionState& session = container.read(authSessionProvider).state();
  // The user is tested before its role is read, as a session may hold none. A signed-in principal,
  // for example, gets false here and sees stored figures without changing them.
  m_keeps = session.phase == AuthPhase::authenticated && session.user &&
            (session.user->role == UserRole::student || session.user->role == UserRole::publicUser);
  // Passing true counts today in the streak. This is the one place on the page that does so;
  // reload() passes false.
  m_progress = _read(true);
  // The greeting and the class chip use this user, while m_keeps above is judged on the session.
  const AppUser user = container.read(currentUserProvider);

  auto* column = new PageColumn({.width = PageColumn::Width::dashboard,
                                 .spacing = AppSpace::l,
                                 .name = QStringLiteral("studentHomeColumn")});
  QList<QWidget*> chips;
  // Without a class the text is empty and the class chip is left out; the streak chip is added
  // either way.
  const QString className = user.className.value_or(QString());
  if (!className.isEmpty()) {
    // replace() changes the string it is called on, so it works on a copy; "Class_10" is shown as
    // "Class 10".
    auto* classChip = new BrandHeroChip(
        AppIcons::school, BiText(QString(className).replace(QLatin1Char('_'), QLatin1Char(' '))));
    classChip->setObjectName(QStringLiteral("classChip"));
    chips << classChip;
  }
  const QString streak = QString::number(m_progress.streakDays) + QLatin1Char(' ');
  auto* streakChip = new BrandHeroChip(AppIcons::flashOn, BiText(streak + QStringLiteral("day streak"),
                                                                 streak + QStringLiteral("दिन लगातार")));
  streakChip->setObjectName(QStringLiteral("streakChip"));
  chips << streakChip;
  const QString first = firstName(user.name);
  auto* hero = new BrandHero(BiText(QStringLiteral("Hello, ") + first + QStringLiteral("! 👋"),
                                    QStringLiteral("नमस्ते, ") + first + QStringLiteral("! 👋")),
                             BiText("Let's learn something new today.", "आज भी कुछ नया सीखते हैं।"), chips);
  hero->setObjectName(QStringLiteral("studentHero"));
  column->add(hero);

  // This widget is an empty slot that stays for the life of the page. _render() puts a new card
  // into it each time, so the card keeps its place between the hero and the figures.
  m_goalCard = column->add(new QWidget);
  m_goalCard->setObjectName(QStringLiteral("goalCardSlot"));
  m_goalLayout = new QVBoxLayout(m_goalCard);
  m_goalLayout->setContentsMargins(0, 0, 0, 0);

  auto* figures = new AdminCardGrid(&studentFigureColumns, kStudentFigureRatio, AppSpace::m);
  figures->setObjectName(QStringLiteral("studentFigures"));
  // The order of these rows must match values[] in _render(), which fills the tiles by index.
  const struct {
    const char* name;
    AppIcon icon;
    BiText label;
    QRgb accent;
  } figureSpecs[] = {
      {"streakDays", AppIcons::flashOn, BiText("Day streak", "लगातार दिन"), AppColors::warning},
      {"chaptersDone", AppIcons::checkCircle, BiText("Chapters done", "पूरे अध्याय"), AppColors::success},
      {"chaptersInProgress", AppIcons::menuBook, BiText("In progress", "चल रहे अध्याय"), AppColors::primary},
      {"quizzesTaken", AppIcons::quiz, BiText("Quizzes taken", "दी हुई क्विज़"), AppColors::primary},
  };
  for (const auto& f : figureSpecs) {
    // The value starts empty; _render() sets it at the end of the constructor.
    auto* tile = new BrandStatTile(f.icon, BiText(), f.label, AppColors::color(f.accent));
    tile->setObjectName(QString::fromLatin1(f.name));
    figures->addCard(tile);
    // Kept in the order of creation, which _render() and figureValues() both rely on.
    m_figures << tile;
  }
  column->add(new BrandSection(BiText("My Progress", "मेरी प्रगति"), AppIcons::insights, figures));

  auto* ai = new AiGlowButton(
      BiText("AI Super Teacher", "AI सुपर टीचर"),
      BiText("A 20-year experienced teacher — with voice", "20 साल अनुभवी शिक्षक — आवाज़ के साथ पूरा पाठ"),
      QStringLiteral("🧑‍🏫"),
      [this] { _openWeb(QStringLiteral("#/guruji"), BiText("AI Super Teacher", "AI सुपर टीचर")); }, 72);
  ai->setObjectName(QStringLiteral("aiSuperTeacher"));
  column->add(ai);
  column->add(new QuickTeachLauncher(m_container));

  for (const StudentSection& section : studentSections()) {
    auto* grid = new AdminCardGrid(&RouteTileGrid::columnsForWidth, kStudentTileRatio, AppSpace::m);
    grid->setObjectName(QStringLiteral("tiles_") + section.id);
    for (const StudentTile& t : section.tiles) {
      // A tile whose screen is not built yet stays hidden.
      if (t.web.isEmpty() && !ScreenEntries::shows(t.route)) continue;
      // The lambdas copy the route, or the fragment and title, because the section list is a
      // temporary that is gone when the loop ends, long before a tile is tapped.
      std::function<void()> open =
          t.web.isEmpty()
              ? std::function<void()>([this, route = t.route.location()] { _openRoute(route); })
              : std::function<void()>([this, web = t.web, title = t.webTitle] { _openWeb(web, title); });
      auto* tile = new BrandActionTile(t.icon, t.label, std::nullopt, std::move(open));
      // Two tiles lead to "#/ebooks", one under study and one under board, so the name
      // "tile:#/ebooks" occurs twice; search inside one section's grid to tell them apart.
      tile->setObjectName(QStringLiteral("tile:") + (t.web.isEmpty() ? t.route.location() : t.web));
      grid->addCard(tile);
    }
    // All the practice tiles are routes, so that section can end up without tiles. The grid has no
    // parent yet, so it is deleted here by hand, and no empty card is added.
    if (grid->cards().isEmpty()) {
      delete grid;
      continue;
    }
    auto* card = new BrandSection(section.title, section.icon, grid);
    card->setObjectName(QStringLiteral("section_") + section.id);
    column->add(card);
  }

  // Picked once as the page is built; reload() leaves the thought as it is.
  const auto [thoughtEn, thoughtHi] = DailyThought::today();
  auto* thought = new AppCard({.name = QStringLiteral("thoughtCard")});
  thought->add(new AppText(BiText("💡 Thought for today", "💡 आज का सुविचार"),
                           {.role = AppType::label, .color = AppColors::secondaryText}));
  thought->add(new AppText(BiText(thoughtEn, thoughtHi), {.role = AppType::bodyLarge.weighted(600),
                                                          .name = QStringLiteral("thoughtText")}));
  column->add(thought);

  auto* footer = new QWidget;
  footer->setObjectName(QStringLiteral("studentFooter"));
  auto* footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(0, AppSpace::s, 0, AppSpace::s);
  footerRow->setSpacing(AppSpace::s);
  footerRow->addStretch(1);
  footerRow->addWidget(new BrandMark(22));
  footerRow->addWidget(new AppText(
      BiText("Lumora · Smart Education for Every School", "Lumora · हर विद्यालय के लिए स्मार्ट शिक्षा"),
      {.role = AppType::caption, .color = AppColors::secondaryText, .wrap = false}));
  footerRow->addStretch(1);
  // One effect on the footer dims the mark and the text together. setGraphicsEffect() hands the
  // effect over to the widget.
  auto* fade = new QGraphicsOpacityEffect(footer);
  fade->setOpacity(0.45);
  footer->setGraphicsEffect(fade);
  column->add(footer);
  column->addStretch(1);

  auto* refresh = AppBarActions::icon(
      AppIcons::refresh, [this] { reload(); }, BiText("Refresh", "ताज़ा करें"));
  refresh->setObjectName(QStringLiteral("studentRefresh"));
  AppPageScaffold::fill(this, container, BiText("My Learning", "मेरी पढ़ाई"), column,
                        {.showBackButton = false, .actions = {refresh}});
  // Fills the goal slot and the figure tiles, which are all still empty up to this point.
  _render();
}

// For " first last " the trimmed text has its blank at 5, so the left 5 characters, "first", are
// returned. A single word comes back whole, and only a plain space ends the word.
QString StudentDashboardPage::firstName(const QString& name) {
  const QString trimmed = name.trimmed();
  const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
  return blank < 0 ? trimmed : trimmed.left(blank);
}

// Takes the text from the hero's own label, found by object name, so it gives what is on screen.
// Renaming "studentHero" in the constructor would make this return an empty string.
QString StudentDashboardPage::greeting() const {
  const auto* hero = findChild<BrandHero*>(QStringLiteral("studentHero"));
  return hero ? hero->titleText()->text() : QString();
}

// For a user who keeps no progress here `touch` has no effect, since look() never writes. For a
// keeper even false may save a new day's snapshot.
StudentProgress StudentDashboardPage::_read(bool touch) const {
  return m_keeps ? StudentProgressService::read(touch) : StudentProgressService::look();
}

// On a page left open past midnight the first reload by a keeper takes the new day's snapshot, so
// the goal card starts again from 0.
void StudentDashboardPage::reload() {
  m_progress = _read(false);
  _render();
}

// Draws m_progress without reading anything, so m_progress must be up to date before the call. The
// goal card is built anew, while the figure tiles stay and just get new values.
void StudentDashboardPage::_render() {
  LayoutTools::clearLater(m_goalCard);
  // The goal is at least 1, so 0 chapters never count as complete. With 3 done and a goal of 2 the
  // title shows success, the bar stays full at 1.0 and the count reads "3 / 2".
  const bool complete = m_progress.doneToday >= m_progress.dailyGoal;
  const QRgb tone = complete ? AppColors::success : AppColors::warning;
  auto* card = new AppCard({.borderColor = complete ? AppColors::success : AppColors::outlineVariant,
                            .name = QStringLiteral("goalCard")});
  auto* top = new QHBoxLayout;
  top->setSpacing(AppSpace::s);
  top->addWidget(
      new AppText(complete ? BiText("🎉 Today's goal complete — well done!", "🎉 आज का लक्ष्य पूरा — शाबाश!")
                           : BiText("🎯 Today's goal", "🎯 आज का लक्ष्य"),
                  {.role = AppType::bodyLarge.weighted(700), .name = QStringLiteral("goalTitle")}),
      1);
  // Uses the same condition as pickGoal(), which would return null for anybody else and leave the
  // button without effect.
  if (m_keeps) {
    auto* change =
        new AppButton(BiText("Change", "बदलो"), [this] { pickGoal(); }, {.variant = AppButtonVariant::text});
    change->setObjectName(QStringLiteral("goalChange"));
    top->addWidget(change, 0, Qt::AlignVCenter);
  }
  card->column()->addLayout(top);
  auto* bar = new ProgressLine(AppColors::outlineVariant, tone, 8);
  bar->setObjectName(QStringLiteral("goalBar"));
  bar->setFraction(m_progress.goalFraction());
  card->add(bar);
  const QString counts = QString::number(m_progress.doneToday) + QStringLiteral(" / ") +
                         QString::number(m_progress.dailyGoal) + QLatin1Char(' ');
  card->add(new AppText(
      BiText(counts + QStringLiteral("chapters today"), counts + QStringLiteral("अध्याय आज")),
      {.role = AppType::caption, .color = AppColors::secondaryText, .name = QStringLiteral("goalCount")}));
  m_goalLayout->addWidget(card);

  // Same order as figureSpecs in the constructor. The loop runs over m_figures, so a fifth tile
  // without a fifth value here would read past the end of the array.
  const int values[] = {m_progress.streakDays, m_progress.chaptersDone, m_progress.chaptersInProgress,
                        m_progress.quizzesTaken};
  for (qsizetype i = 0; i < m_figures.size(); ++i) m_figures[i]->setValue(BiText(QString::number(values[i])));
}

// Gives the title first and the count second; a label that is not found is left out, so the list
// may be shorter than two.
QStringList StudentDashboardPage::goalTexts() const {
  QStringList texts;
  if (!m_goalCard) return texts;
  for (const char* name : {"goalTitle", "goalCount"}) {
    const QList<AppText*> found = m_goalCard->findChildren<AppText*>(QString::fromLatin1(name));
    // The newest card is the one shown; an old one waits for deletion.
    if (!found.isEmpty()) texts << found.last()->text();
  }
  return texts;
}

// In the order of the tiles: streak, chapters done, chapters in progress, quizzes.
QStringList StudentDashboardPage::figureValues() const {
  QStringList values;
  for (const BrandStatTile* tile : m_figures) values << tile->value();
  return values;
}

// Returns null without opening anything when the user keeps no progress here. Otherwise the sheet
// is already open when it is returned.
AppBottomSheet* StudentDashboardPage::pickGoal() {
  QWidget* window = this->window();
  if (!window || !m_keeps) return nullptr;
  auto* sheet = new AppBottomSheet({.name = QStringLiteral("goalPicker")}, window);
  sheet->column()->addWidget(
      new AppText(BiText("How many chapters a day?", "रोज़ कितने अध्याय?"),
                  {.role = AppType::title, .name = QStringLiteral("goalPickerTitle")}));
  const struct {
    int goal;
    const char* symbol;
  } goals[] = {{1, "🌱"}, {2, "🌿"}, {3, "🌳"}, {5, "🏆"}};
  // The sheet is given the window, not the page, so a row may be tapped after the page is gone. A
  // QPointer turns null when its object is destroyed, which the row's handler checks.
  const QPointer<StudentDashboardPage> self(this);
  const QPointer<AppBottomSheet> guard(sheet);
  for (const auto& g : goals) {
    const QString n =
        QString::fromUtf8(g.symbol) + QLatin1Char(' ') + QString::number(g.goal) + QLatin1Char(' ');
    // English needs the singular for 1 alone, giving "1 chapter" but "3 chapters"; the Hindi word
    // is the same for both.
    const BiText label(n + (g.goal == 1 ? QStringLiteral("chapter") : QStringLiteral("chapters")),
                       n + QStringLiteral("अध्याय"));
    // Copied for the handler, as `g` refers to a local array that no longer exists when the row is
    // tapped.
    const int goal = g.goal;
    // The row equal to the current goal gets the check mark. If the stored goal is some other
    // number, such as 4, no row is marked.
    auto* row = new AppListTile(
        label,
        [self, guard, goal] {
          // Comes before the check on the page, so the sheet closes even when the page no longer
          // exists.
          if (guard) guard->dismiss();
          if (!self) return;
          // The goal has to be stored before reload(), which reads it back from the box. If
          // "settings" is not open, nothing is stored and the card still shows the goal of 1.
          StudentProgressService::setDailyGoal(goal);
          self->reload();
        },
        {.iconColor = AppColors::success,
         .chevron = false,
         .trailingIcon =
             goal == m_progress.dailyGoal ? std::optional<AppIcon>(AppIcons::checkCircle) : std::nullopt,
         .name = QStringLiteral("goal_%1").arg(goal)});
    sheet->column()->addWidget(row);
  }
  sheet->column()->addStretch(1);
  sheet->open();
  return sheet;
}

void StudentDashboardPage::_openRoute(const QString& route) {
  // Without a router for this widget the tap does nothing.
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push(route);
}

// The fragment is joined to the site's address as it stands, with nothing added between them, so
// it has to bring its own "#/".
void StudentDashboardPage::_openWeb(const QString& fragment, const BiText& title) {
  openInAppWeb(m_container, this, m_container.read(deploymentSettingsProvider).publicWebsite + fragment,
               title);
}
