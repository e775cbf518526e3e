// The home of the student and the public user: the progress kept on the device, the landing the router
// gives both roles (an office staff login and a public sign-up among them), and the dashboard itself.
#include "core/auth/session/auth_session_notifier.h"
#include "core/logging/app_logger.h"
#include "core/l10n/app_locale.h"
#include "core/routing/presentation/app_router.h"
#include "core/theme/app_fonts.h"
#include "features/student/data/student_progress_service.h"
#include "features/student/presentation/student_dashboard_page.h"
#include "features/student/presentation/student_home_page.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/date_time.h"
#include "kit/router.h"
#include "kit/sqlite.h"
#include "shared/widgets/app_bottom_sheet.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/brand_hero_chip.h"
#include "shared/widgets/progress_line.h"

#include "support/app_test_device.h"
#include "support/log_capture.h"
#include "support/screen_shots.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include <chrono>
#include <memory>

namespace {

using namespace lumora::test;
using namespace std::chrono_literals;

class StudentHomeTest : public AppTestDevice {
 protected:
  void SetUp() override {
    clock.clock.setNowMicros(kit::LocalDateTime(2026, 3, 7, 10, 0).toUtcMicros());
    AppTestDevice::SetUp();
    AppFonts::ensureLoaded();
  }
  void TearDown() override {
    closeApp();
    AppLocale::setHindi(true);
    AppTestDevice::TearDown();
  }
  static kit::Box& settings() { return kit::BoxStore::instance().box("settings"); }
  // The keys of the progress this device keeps.
  static QStringList studyKeys() {
    QStringList keys;
    for (const QString& key : settings().toMap().keys()) {
      if (key.startsWith("study_")) keys << key;
    }
    return keys;
  }
  void startRouter(const QSize& size = {1280, 720}) {
    router = createAppRouter(*container, buildAppRoutes(*container));
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), size.width(), size.height());
    router->go("/");
    drainEvents(10);
  }
  void closeApp() {
    window.reset();
    router.reset();
    drainEvents();
  }
  // Signs in a new account of `role` whose profile holds `name` and, when given, `className`.
  void signInNamed(const QString& role, const QString& email, const QString& name,
                   const QString& className = {}) {
    const QString uid = addAccount(email, "secret1", role);
    cloud::Map profile{{"name", name}};
    if (!className.isEmpty()) profile.insert("className", className);
    await(cloudApp->serverFirestore().doc("users/" + uid).update(profile));
    ASSERT_EQ(await(container->read(authSessionProvider).signIn(email, "secret1")), std::nullopt);
  }
  StudentDashboardPage* dashboard() const {
    QWidget* current = router ? router->currentPage() : nullptr;
    if (!current) return nullptr;
    if (auto* home = qobject_cast<StudentHomePage*>(current)) return home->dashboard();
    return current->findChild<StudentDashboardPage*>();
  }
  QStringList chips() const {
    QStringList labels;
    for (const BrandHeroChip* chip : dashboard()->findChildren<BrandHeroChip*>()) labels << chip->label();
    return labels;
  }
  qreal goalBar() const {
    const QList<ProgressLine*> bars = dashboard()->findChildren<ProgressLine*>("goalBar");
    return bars.isEmpty() ? -1 : bars.last()->fraction();
  }

  kit::ScopedFakeClock clock;
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

TEST_F(StudentHomeTest, TheStreakTheSnapshotAndTheGoalFollowTheDays) {
  // The first reading: a streak of 1, the snapshot taken, nothing done today, a goal of 1.
  settings().put("chapter_done_Class_8/Maths/One", true);
  StudentProgress p = StudentProgressService::read();
  EXPECT_EQ(p.streakDays, 1);
  EXPECT_EQ(p.chaptersDone, 1);
  EXPECT_EQ(p.doneToday, 0);
  EXPECT_EQ(p.dailyGoal, 1);
  EXPECT_EQ(settings().get("study_snap_done"), QVariant(1));
  EXPECT_EQ(StudentProgressService::read().streakDays, 1) << "the same day counts once";

  settings().put("chapter_done_Class_8/Maths/Two", true);
  settings().put("chapter_done_Class_8/Maths/Three", "true");  // not exactly true
  settings().put("chapter_done_Class_8/Maths/Four", 1);
  EXPECT_EQ(StudentProgressService::read().doneToday, 1);
  // Chapters that stop counting as done never make today's count negative.
  settings().remove("chapter_done_Class_8/Maths/One");
  settings().remove("chapter_done_Class_8/Maths/Two");
  EXPECT_EQ(StudentProgressService::read().doneToday, 0);
  settings().put("chapter_done_Class_8/Maths/One", true);

  clock.clock.advance(24h);
  p = StudentProgressService::read();
  EXPECT_EQ(p.streakDays, 2);
  EXPECT_EQ(p.doneToday, 0);
  clock.clock.advance(48h);
  EXPECT_EQ(StudentProgressService::read().streakDays, 1) << "a day without a reading starts again";
  EXPECT_EQ(StudentProgressService::read(false).streakDays, 1);

  // A stored streak of 0 for today reads as 1 and is not rewritten.
  settings().put("study_streak_days", 0);
  EXPECT_EQ(StudentProgressService::touchStreak(), 1);
  EXPECT_EQ(settings().get("study_streak_days"), QVariant(0));

  // Playing positions: whole numbers and their texts above 0 count, unless the chapter is done.
  settings().put("playback_pos_Class_8/Science/A", 12);
  settings().put("playback_pos_Class_8/Science/B", "12");
  settings().put("playback_pos_Class_8/Science/C", "abc");
  settings().put("playback_pos_Class_8/Science/D", 0);
  settings().put("playback_pos_Class_8/Science/E", -3);
  settings().put("playback_pos_Class_8/Maths/One", 30);
  EXPECT_EQ(StudentProgressService::chaptersInProgress(), 2);

  for (const QVariant& stored : {QVariant(0), QVariant(-1), QVariant("x"), QVariant(3.0)}) {
    settings().put("study_daily_goal", stored);
    EXPECT_EQ(StudentProgressService::dailyGoal(), 1) << stored.toString().toStdString();
  }
  StudentProgressService::setDailyGoal(3);
  StudentProgressService::setDailyGoal(0);
  EXPECT_EQ(StudentProgressService::dailyGoal(), 3);
  EXPECT_EQ((StudentProgress{.doneToday = 3, .dailyGoal = 2}).goalFraction(), 1.0);
  EXPECT_EQ((StudentProgress{.doneToday = 1, .dailyGoal = 2}).goalFraction(), 0.5);
}

TEST_F(StudentHomeTest, OnlyWholeNumbersReadAsNumbersAndNoFailureStopsAReading) {
  const struct {
    QVariant value;
    int read;
  } cases[] = {{QVariant(3), 3},           {QVariant("3"), 3},   {QVariant(3.0), 0}, {QVariant("3.0"), 0},
               {QVariant(qint64(-7)), -7}, {QVariant("abc"), 0}, {QVariant(), 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(StudentProgressService::_asInt(c.value), c.read) << c.value.toString().toStdString();
  }

  // A store that refuses the study keys (a full disk): the reading stands and the failure is logged.
  {
    kit::sql::Database db(QDir(kit::BoxStore::instance().directory()).filePath(kit::BoxStore::fileName()));
    db.exec(
        "CREATE TRIGGER refuse_study BEFORE INSERT ON box_entries WHEN NEW.key LIKE 'study_%' "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  }
  LogCapture log(AppLogger::instance());
  EXPECT_EQ(StudentProgressService::read().streakDays, 1);
  EXPECT_TRUE(log.contains("study_streak_days not stored"));
  EXPECT_EQ(studyKeys(), QStringList());

  // Without the settings box every figure is 0 but the quizzes of their own box, and the goal is 1.
  kit::BoxStore& boxes = kit::BoxStore::instance();
  boxes.closeAll();
  boxes.init(freshDir("student-boxes"));
  boxes.openBox("quiz_results").put("quiz_1772870400000", QVariantMap{{"score", 4}});
  const StudentProgress p = StudentProgressService::read();
  EXPECT_EQ(p.streakDays, 0);
  EXPECT_EQ(p.chaptersDone, 0);
  EXPECT_EQ(p.chaptersInProgress, 0);
  EXPECT_EQ(p.quizzesTaken, 1);
  EXPECT_EQ(p.doneToday, 0);
  EXPECT_EQ(p.dailyGoal, 1);
  StudentProgressService::setDailyGoal(2);
  for (const char* name : {"settings", "user", "ai_content", "offline_queue"}) boxes.openBox(name);
  EXPECT_EQ(studyKeys(), QStringList());
}

TEST_F(StudentHomeTest, TheThoughtOfTheDayStartsAgainEachFirstOfJanuary) {
  const struct { int month, day, row; } cases[] = {{1, 1, 0}, {1, 7, 6}, {1, 8, 0}, {3, 7, 2}};
  for (const auto& c : cases) {
    clock.clock.setNowMicros(kit::LocalDateTime(2026, c.month, c.day, 8, 0).toUtcMicros());
    EXPECT_EQ(DailyThought::today(), DailyThought::at(c.row)) << c.month << "/" << c.day;
  }
  EXPECT_EQ(DailyThought::at(0).first, "A little every day beats a lot once in a while.");
}

// A public sign-up and an office staff member's login (which holds no school role) land on this page,
// never on "Page not found".
TEST_F(StudentHomeTest, EveryLoginWithoutASchoolRoleLandsOnItsHome) {
  for (const char* role : {"publicUser", "student"}) {
    SCOPED_TRACE(role);
    signInAs(role, QString::fromLatin1(role) + "@school.in");
    startRouter();
    EXPECT_EQ(router->currentLocation(), "/student");
    ASSERT_TRUE(dashboard());
    EXPECT_TRUE(dashboard()->keepsProgress());
    EXPECT_EQ(router->view()->findChild<QWidget*>("pageNotFound"), nullptr);
    await(container->read(authSessionProvider).signOut());
    closeApp();
  }
}

// The study keys belong to the student or public user signed in: a signed-out visitor and an
// administrator who opens the page keep nothing on the device.
TEST_F(StudentHomeTest, NobodyButTheSignedInLearnerKeepsProgress) {
  startRouter();
  router->go("/student");
  drainEvents(10);
  EXPECT_NE(router->currentLocation(), "/student");
  closeApp();

  settings().put("chapter_done_Class_8/Maths/One", true);
  signInAs("ngoAdmin", "ngo@lumora.in");
  startRouter();
  router->go("/student");
  drainEvents(10);
  EXPECT_EQ(router->currentLocation(), "/student");
  if (StudentDashboardPage* page = dashboard()) {
    EXPECT_FALSE(page->keepsProgress());
    EXPECT_EQ(page->figureValues(), (QStringList{"0", "1", "0", "0"}));
    EXPECT_EQ(page->findChild<QWidget*>("goalChange"), nullptr);
    EXPECT_EQ(page->pickGoal(), nullptr);
    page->reload();
  }
  EXPECT_EQ(studyKeys(), QStringList());
}

TEST_F(StudentHomeTest, TheGreetingTakesTheFirstNameAndTheChipsTheClass) {
  AppLocale::setHindi(false);
  const struct {
    const char* email;
    const char* name;
    const char* className;
    const char* greeting;
    QStringList chips;
  } cases[] = {
      {"nameless@school.in", "", "", "Hello, ! 👋", {"1 day streak"}},
      {"ab@school.in", " Ab Cd ", "Class_8", "Hello, Ab! 👋", {"Class 8", "1 day streak"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.greeting);
    signInNamed("student", QString::fromLatin1(c.email), QString::fromUtf8(c.name),
                QString::fromUtf8(c.className));
    startRouter();
    ASSERT_TRUE(dashboard());
    EXPECT_EQ(dashboard()->greeting(), QString::fromUtf8(c.greeting));
    EXPECT_EQ(chips(), c.chips);
    await(container->read(authSessionProvider).signOut());
    closeApp();
  }
}

TEST_F(StudentHomeTest, TheGoalCardThePickerAndTheDays) {
  AppLocale::setHindi(false);
  settings().put("chapter_done_Class_8/Maths/One", true);
  signInAs("publicUser", "sunita@school.in");
  startRouter();
  StudentDashboardPage* page = dashboard();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->figureValues(), (QStringList{"1", "1", "0", "0"}));
  EXPECT_EQ(page->goalTexts(), (QStringList{"🎯 Today's goal", "0 / 1 chapters today"}));

  // Refresh on the same day counts the new chapter but not the day again.
  settings().put("chapter_done_Class_8/Maths/Two", true);
  page->reload();
  EXPECT_EQ(page->figureValues(), (QStringList{"1", "2", "0", "0"}));
  EXPECT_EQ(page->goalTexts(), (QStringList{"🎉 Today's goal complete — well done!", "1 / 1 chapters today"}));

  // A stored goal that is not one of the rows marks none of them.
  settings().put("study_daily_goal", 4);
  page->reload();
  AppBottomSheet* sheet = page->pickGoal();
  ASSERT_TRUE(sheet);
  drainEvents();
  for (const int goal : {1, 2, 3, 5}) {
    auto* row = sheet->findChild<AppListTile*>(QStringLiteral("goal_%1").arg(goal));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->options().trailingIcon.has_value()) << goal;
  }
  QTest::mouseClick(sheet->findChild<AppListTile*>("goal_5"), Qt::LeftButton);
  drainEvents(10);
  EXPECT_EQ(settings().get("study_daily_goal"), QVariant(5));
  EXPECT_EQ(page->goalTexts(), (QStringList{"🎯 Today's goal", "1 / 5 chapters today"}));
  EXPECT_DOUBLE_EQ(goalBar(), 0.2);
  sheet = page->pickGoal();
  drainEvents();
  EXPECT_TRUE(sheet->findChild<AppListTile*>("goal_5")->options().trailingIcon.has_value());
  sheet->dismiss();
  drainEvents(10);

  // Six done today with a goal of five: complete, and the bar full.
  for (int i = 0; i < 5; ++i) settings().put(QStringLiteral("chapter_done_Class_9/Science/%1").arg(i), true);
  page->reload();
  EXPECT_EQ(page->goalTexts(), (QStringList{"🎉 Today's goal complete — well done!", "6 / 5 chapters today"}));
  EXPECT_DOUBLE_EQ(goalBar(), 1.0);
  closeApp();

  // Opened again on the next day: a streak of 2, and a fresh count for the day.
  clock.clock.advance(24h);
  startRouter();
  ASSERT_TRUE(dashboard());
  EXPECT_EQ(dashboard()->figureValues(), (QStringList{"2", "7", "0", "0"}));
  dashboard()->reload();
  EXPECT_EQ(dashboard()->figureValues().value(0), "2");
  EXPECT_EQ(dashboard()->goalTexts().value(1), "0 / 5 chapters today");
}

TEST_F(StudentHomeTest, PicturesInBothLanguagesAndSizes) {
  signInAs("publicUser", "sunita@school.in");
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
    for (const bool hindi : {true, false}) {
      AppLocale::setHindi(hindi);
      startRouter(size);
      ASSERT_TRUE(dashboard());
      waitForEasing();
      EXPECT_FALSE(savePicture(*window, QStringLiteral("student_home_%1_%2x%3")
                                            .arg(hindi ? "hi" : "en")
                                            .arg(size.width())
                                            .arg(size.height()))
                       .isEmpty());
      closeApp();
    }
  }
}

}  // namespace
