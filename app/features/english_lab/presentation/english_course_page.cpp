/*
 * Shows the student's streak and level above a list of lessons per course level, all built by
 * rebuild() from the stored progress. A tap on a lesson pushes its player, and a tap on the level
 * card pushes the test. Neither reports back to this page: it listens to the router's stack
 * instead and builds everything again when it is on top. Widgets from an earlier build must
 * therefore not be kept across a rebuild.
 */
#include "features/english_lab/presentation/english_course_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/english_lab/presentation/lesson_player_page.h"
#include "kit/router.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_section.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/progress_line.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The name is also the lookup key: lessonRow() searches with the same string, so lesson 0 of level
// 2 is englishLesson_2_0 in both places.
QString lessonRowName(int levelNumber, int lessonPosition) {
  return QStringLiteral("englishLesson_%1_%2").arg(levelNumber).arg(lessonPosition);
}

QString levelProgressName(int levelNumber) {
  return QStringLiteral("englishLevelProgress_%1").arg(levelNumber);
}

BiText levelSectionTitle(const EnglishCourseLevel& level, bool isStudentsLevel) {
  const QString number = QString::number(level.number);
  return {QStringLiteral("Level ") + number + QStringLiteral(" · ") + level.titleEnglish +
              (isStudentsLevel ? QStringLiteral("  (your level)") : QString()),
          QStringLiteral("लेवल ") + number + QStringLiteral(" · ") + level.titleHindi +
              (isStudentsLevel ? QStringLiteral("  (आपका लेवल)") : QString())};
}

}  // namespace

EnglishCoursePage::EnglishCoursePage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  m_column = new PageColumn(
      {.width = PageColumn::Width::extraWide, .spacing = AppSpace::l, .name = "englishCourse"});
  AppPageScaffold::fill(this, m_container, BiText("English Course", "English कोर्स"), m_column);
  rebuild();
}

void EnglishCoursePage::rebuild() {
  LayoutTools::clearLater(m_column->column());
  // The sections are appended below, so without this the list would still hold those of the
  // previous build.
  m_sections.clear();

  const int streak = m_progress.streakCount();
  const QString days = QString::number(streak);
  m_streakCard = new AppListTile(
      BiText(QStringLiteral("🔥 ") + days + QStringLiteral(" day streak"),
             QStringLiteral("🔥 ") + days + QStringLiteral(" दिन की लगन")),
      nullptr,
      {.iconColor = AppColors::warning,
       .lines = {m_progress.activeToday() ? BiText("Done for today ✓", "आज हो गया ✓")
                                          : BiText("Finish 1 lesson today", "आज 1 पाठ पूरा करें")},
       .chevron = false,
       .name = "englishStreakCard"});
  // This card has no action, so it gets the plain arrow cursor and is left out of the keyboard
  // focus order.
  m_streakCard->setCursor(Qt::ArrowCursor);
  m_streakCard->setFocusPolicy(Qt::NoFocus);

  const std::optional<EnglishStudentLevel> level = m_progress.level();
  m_levelCard =
      new AppListTile(level ? EnglishStudentLevels::label(*level) : BiText("No level yet", "लेवल तय नहीं"),
                      [this] {
                        // The router is looked up at the tap, because the constructor already
                        // builds this card, before the page need have a place in a router.
                        if (auto* router = kit::AppRouter::of(this)) router->push("/english_level_test");
                      },
                      {.icon = AppIcons::school,
                       .lines = {level ? BiText("Retake level test", "टेस्ट दोबारा दें")
                                       : BiText("Take the level test", "लेवल टेस्ट दें")},
                       .name = "englishLevelCard"});
  auto* cards = new QWidget;
  auto* cardRow = new QHBoxLayout(cards);
  cardRow->setContentsMargins(0, 0, 0, 0);
  cardRow->setSpacing(AppSpace::m);
  cardRow->addWidget(m_streakCard, 1);
  cardRow->addWidget(m_levelCard, 1);
  m_column->add(cards);

  for (const EnglishCourseLevel& courseLevel : englishCourse()) {
    m_sections.append(m_column->add(_levelSection(courseLevel, level)));
  }
  m_column->addStretch();
}

BrandSection* EnglishCoursePage::_levelSection(const EnglishCourseLevel& level,
                                               std::optional<EnglishStudentLevel> stored) {
  // Without a stored level no section is marked as the student's own.
  const bool mine = stored && EnglishStudentLevels::position(*stored) == level.number;
  const int lessons = static_cast<int>(level.lessons.size());
  const int done = m_progress.doneLessonCount(level.number, lessons);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::s);

  auto* progressRow = new QHBoxLayout;
  progressRow->setSpacing(AppSpace::m);
  auto* bar = new ProgressLine(AppColors::outlineVariant, AppColors::success, AppSpace::s);
  // Two of five lessons done give 0.4. A level without lessons shows an empty bar, which avoids
  // dividing by zero.
  bar->setFraction(lessons > 0 ? static_cast<qreal>(done) / lessons : 0);
  progressRow->addWidget(bar, 1, Qt::AlignVCenter);
  progressRow->addWidget(new AppText(QString::number(done) + QLatin1Char('/') + QString::number(lessons),
                                     {.role = AppType::label,
                                      .color = AppColors::secondaryText,
                                      .wrap = false,
                                      .name = levelProgressName(level.number)}));
  column->addLayout(progressRow);

  for (int position = 0; position < lessons; ++position) {
    const EnglishLesson& lesson = level.lessons.at(static_cast<size_t>(position));
    const bool lessonDone = m_progress.isLessonDone(level.number, position);
    const QString cards = QString::number(lesson.cards.size());
    column->addWidget(new AppListTile(
        lesson.title(), [this, number = level.number, position] { _openLesson(number, position); },
        {.icon = lessonDone ? AppIcons::checkCircle : AppIcons::playArrow,
         .iconColor = lessonDone ? AppColors::success : AppColors::primary,
         .lines = {BiText(cards + QStringLiteral(" cards"), cards + QStringLiteral(" कार्ड"))},
         .outline = lessonDone ? AppColors::success : AppColors::outlineVariant,
         .outlineWidth = lessonDone ? 2.0 : 1.0,
         .name = lessonRowName(level.number, position)}));
  }
  return new BrandSection(levelSectionTitle(level, mine), mine ? AppIcons::star : AppIcons::book, content);
}

// Finds the row by its object name in the present column; null when the level or lesson has no
// row.
AppListTile* EnglishCoursePage::lessonRow(int levelNumber, int lessonPosition) const {
  return m_column->column()->findChild<AppListTile*>(lessonRowName(levelNumber, lessonPosition));
}

QString EnglishCoursePage::progressText(int levelNumber) const {
  auto* text = m_column->column()->findChild<AppText*>(levelProgressName(levelNumber));
  return text ? text->text() : QString();
}

void EnglishCoursePage::_openLesson(int levelNumber, int lessonPosition) {
  auto* router = kit::AppRouter::of(this);
  if (!router) return;
  // The level number serves as an index here, so englishCourse() must list its levels in number
  // order starting at 0; at() throws for a number outside the list. The lesson is copied so that
  // the builder below owns its content.
  const EnglishLesson lesson =
      englishCourse().at(static_cast<size_t>(levelNumber)).lessons.at(static_cast<size_t>(lessonPosition));
  // The builder holds the container's address and nothing of this page, so the container has to
  // outlive the pushed player.
  kit::ProviderContainer* container = &m_container;
  router->pushPage([container, levelNumber, lessonPosition, lesson] {
    return new LessonPlayerPage(*container, levelNumber, lessonPosition, lesson);
  });
}

void EnglishCoursePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A page can be shown many times, but a second connection would rebuild it twice per change. If
  // no router is found yet, the next show tries again.
  if (m_router) return;
  m_router = kit::AppRouter::of(this);
  if (m_router) connect(m_router, &kit::AppRouter::stackChanged, this, &EnglishCoursePage::_onStackChanged);
}

void EnglishCoursePage::_onStackChanged() {
  // Back on top after a lesson or the test: ticks, progress, streak and "today" may have changed.
  QWidget* top = m_router ? m_router->currentPage() : nullptr;
  // The stack's top may be this page or a wrapper around it, hence the ancestor test. Pushing a
  // lesson also changes the stack, but then another page is on top and nothing is rebuilt.
  if (top && (top == this || top->isAncestorOf(this))) rebuild();
}
