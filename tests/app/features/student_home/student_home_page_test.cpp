// The home of the student and the public user: the progress kept on the device, the landing the router
// gives both roles (an office staff login and a public sign-up among them), and the page itself.
#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/routing/presentation/app_router.h"
#include "core/theme/app_fonts.h"
#include "features/student_home/data/student_progress_service.h"
#include "features/student_home/presentation/student_home_page.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/date_time.h"
#include "kit/router.h"
#include "shared/widgets/app_bottom_sheet.h"
#include "shared/widgets/app_list_tile.h"

#include "support/app_test_device.h"
#include "support/screen_shots.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <memory>

namespace {

using namespace lumora::test;
using namespace std::chrono_literals;

// A fixture that runs the real router over a faked clock. Each test seeds the settings box first
// and then calls startRouter() if it needs the page, because the page takes its first progress
// reading when it is built.
class StudentHomeTest : public AppTestDevice {
 protected:
  void SetUp() override {
    // The time is set before the base SetUp so that anything built there already sees 10:00 local
    // time on 7 March 2026. Mid-morning also leaves room on both sides of midnight, so steps of
    // whole days land on the expected date.
    clock.clock.setNowMicros(kit::LocalDateTime(2026, 3, 7, 10, 0).toUtcMicros());
    AppTestDevice::SetUp();
    AppFonts::ensureLoaded();
  }
  void TearDown() override {
    // The window shows the router's view, so it goes first and the router after it. The drained
    // events let pending work finish while the device still exists.
    window.reset();
    router.reset();
    drainEvents();
    // The language is a process-wide setting, and some tests here switch it to English. Putting
    // Hindi back keeps that from reaching the next test.
    AppLocale::setHindi(true);
    AppTestDevice::TearDown();
  }
  // The tests write raw keys into the same box the progress service reads, which lets them store
  // values of the wrong type too.
  static kit::Box& settings() { return kit::BoxStore::instance().box("settings"); }
  void startRouter(const QSize& size = {1280, 720}) {
    router = createAppRouter(*container, buildAppRoutes(*container));
    // Without animations a page change is complete once the events are drained, so currentPage()
    // is the page that was landed on.
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), size.width(), size.height());
    // The start location names no role. Where it ends up is left to the router's redirect, which
    // is what the landing test checks.
    router->go("/");
    drainEvents(10);
  }
  // The current page may be the home itself or a widget that wraps it, so both are tried. The
  // result is null before startRouter() and when another page was landed on, which is why tests
  // assert it before use.
  StudentHomePage* home() const {
    QWidget* current = router ? router->currentPage() : nullptr;
    if (!current) return nullptr;
    if (auto* page = qobject_cast<StudentHomePage*>(current)) return page;
    return current->findChild<StudentHomePage*>();
  }

  kit::ScopedFakeClock clock;
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

TEST_F(StudentHomeTest, TheStreakTheSnapshotAndTheGoalFollowTheDays) {
  // The first reading: a streak of 1, the snapshot taken, nothing done today, a goal of 1.
  settings().put("chapter_done_Class_8/Maths/One", true);
  // A reading also writes: it updates the streak and stores the number of finished chapters as the
  // day's snapshot. The chapter finished before this first reading is therefore part of the
  // snapshot and does not count as done today.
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
  // The snapshot is 1 and only One and Two hold a real true, so today's count is 2 - 1 = 1. The
  // text "true" and the number 1 are not taken as done.
  EXPECT_EQ(StudentProgressService::read().doneToday, 1);

  // On the next day the streak grows to 2 and the snapshot is taken again at 2 finished chapters,
  // which brings today's count back to 0.
  clock.clock.advance(24h);
  p = StudentProgressService::read();
  EXPECT_EQ(p.streakDays, 2);
  EXPECT_EQ(p.doneToday, 0);
  // This jumps from 8 to 10 March, so 9 March has no reading and the streak falls back to 1.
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
  settings().put("playback_pos_Class_8/Science/E", -4);
  settings().put("playback_pos_Class_8/Maths/Two", 30);
  // A with 12 and B with "12" are the two. C is no number, D is 0, E is below 0, and Maths/Two was
  // marked done above although it holds a position.
  EXPECT_EQ(StudentProgressService::chaptersInProgress(), 2);

  // A stored goal counts only as a whole number above 0. Even 3.0 is refused because it is stored
  // as a floating-point value, and the goal then falls back to 1.
  for (const QVariant& stored : {QVariant(0), QVariant(-2), QVariant("many"), QVariant(3.0)}) {
    settings().put("study_daily_goal", stored);
    EXPECT_EQ(StudentProgressService::dailyGoal(), 1) << stored.toString().toStdString();
  }
  StudentProgressService::setDailyGoal(3);
  // A goal of 0 is ignored rather than stored, so the 3 set just before stays.
  StudentProgressService::setDailyGoal(0);
  EXPECT_EQ(StudentProgressService::dailyGoal(), 3);
  // The fraction is capped at 1: 3 of 2 would be 1.5 but gives 1.0, while 1 of 2 gives 0.5.
  EXPECT_EQ((StudentProgress{.doneToday = 3, .dailyGoal = 2}).goalFraction(), 1.0);
  EXPECT_EQ((StudentProgress{.doneToday = 1, .dailyGoal = 2}).goalFraction(), 0.5);
}

TEST_F(StudentHomeTest, TheThoughtOfTheDayStartsAgainEachFirstOfJanuary) {
  // The rows fit the zero-based day of the year modulo 7. 7 January is day 6 and gives row 6, 8
  // January is day 7 and gives 0, and 7 March is day 31 + 28 + 6 = 65, which gives 2.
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
    ASSERT_TRUE(home());
    EXPECT_EQ(router->view()->findChild<QWidget*>("pageNotFound"), nullptr);
    // Both roles run on the same device, so the session, window and router of one round must be
    // gone before the next one signs in.
    await(container->read(authSessionProvider).signOut());
    window.reset();
    router.reset();
    drainEvents();
  }
}

TEST_F(StudentHomeTest, ThePageGreetsCountsAndChangesTheGoal) {
  AppLocale::setHindi(false);
  settings().put("chapter_done_Class_8/Maths/One", true);
  const QString uid = signInAs("publicUser", "sunita@school.in");
  // The blanks around the name are deliberate: the greeting must still find "Sunita" as the first
  // name.
  await(cloudApp->serverFirestore().doc("users/" + uid).update({{"name", "  Sunita Devi "}}));
  startRouter();
  StudentHomePage* page = home();
  ASSERT_TRUE(page);
  EXPECT_EQ(StudentHomePage::firstName("  Sunita Devi "), "Sunita");
  EXPECT_EQ(StudentHomePage::firstName(""), "");
  // The streak is 1 and one chapter is done. That chapter was stored before the page's first
  // reading, so it sits in the snapshot and the goal still stands at 0 of 1.
  EXPECT_EQ(page->figureValues(), (QStringList{"1", "1", "0", "0"}));
  EXPECT_EQ(page->goalTexts(), (QStringList{"🎯 Today's goal", "0 / 1 chapters today"}));

  settings().put("chapter_done_Class_8/Maths/Two", true);
  // The chapter is written straight into the box, so the page is asked to read again. Two done
  // less a snapshot of 1 makes 1 of 1, which switches the goal to its completed text.
  page->reload();
  EXPECT_EQ(page->goalTexts(), (QStringList{"🎉 Today's goal complete — well done!", "1 / 1 chapters today"}));

  AppBottomSheet* sheet = page->pickGoal();
  ASSERT_TRUE(sheet);
  drainEvents();
  auto* three = sheet->findChild<AppListTile*>("goal_3");
  ASSERT_TRUE(three);
  QTest::mouseClick(three, Qt::LeftButton);
  drainEvents(10);
  EXPECT_EQ(settings().get("study_daily_goal"), QVariant(3));
  // No reload() is called here: choosing a goal must refresh the page by itself. With a goal of 3,
  // the one chapter of today no longer completes it and the ordinary text returns.
  EXPECT_EQ(page->goalTexts(), (QStringList{"🎯 Today's goal", "1 / 3 chapters today"}));
}

TEST_F(StudentHomeTest, PicturesInBothLanguagesAndSizes) {
  signInAs("publicUser", "sunita@school.in");
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
    for (const bool hindi : {true, false}) {
      AppLocale::setHindi(hindi);
      startRouter(size);
      ASSERT_TRUE(home());
      // The picture is taken only after running animations have settled, otherwise it could catch
      // a half-drawn state.
      waitForEasing();
      // The file name carries language and size, for example student_home_hi_1280x720, so the four
      // pictures do not overwrite each other.
      EXPECT_FALSE(savePicture(*window, QStringLiteral("student_home_%1_%2x%3")
                                            .arg(hindi ? "hi" : "en")
                                            .arg(size.width())
                                            .arg(size.height()))
                       .isEmpty());
      // One sign-in serves the four rounds. Only the window and router are rebuilt, since language
      // and size are chosen before the page is created.
      window.reset();
      router.reset();
      drainEvents();
    }
  }
}

}  // namespace
