// Today's timeline in a router (for the app bar) on a fixed clock: a school day with a finished
// chapter, its detail dialog and the empty day, for a person to look at.
#include "features/ai_teaching/data/ai_teaching_analytics_service.h"
#include "features/timetable/data/timetable_notifier.h"
#include "features/timetable/presentation/today_timeline_page.h"
#include "kit/clock.h"
#include "kit/json.h"
#include "kit/box_store.h"
#include "support/app_test_device.h"
#include "support/routed_window.h"
#include "support/screen_shots.h"

#include "../timed_period.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>

#include <gtest/gtest.h>

using lumora::test::drainEvents;

namespace {

// Takes its pictures once for each shot that forEachScreenShot supplies. The boxes outlast the
// restart that show() makes, so a test stores its data first and then calls show(), whose new
// container reads it.
class TodayTimelineScreenTest : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    // The offscreen platform has no X server behind it, so the test is skipped before the base
    // fixture sets anything up.
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    AppTestDevice::SetUp();
    // 10:00 on 5 March 2026, a Thursday, falls inside the 9:25 to 10:10 science period, so the
    // stored day has finished, running and coming periods at once.
    fake.clock.setNowMicros(kit::LocalDateTime(2026, 3, 5, 10, 0).toUtcMicros());
  }
  void TearDown() override {
    closeAll();
    // googletest runs TearDown even after SetUp has skipped. The container is still empty then,
    // and the base TearDown is left out because the base SetUp did not run either.
    if (container) AppTestDevice::TearDown();
  }
  void closeAll() {
    // topLevelWidgets() returns a list of its own, so closing a dialog does not disturb the loop.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<QDialog*>(w)) w->close();
    }
    routed.close();
  }
  // A program of its own over the same boxes, the page pushed in a window.
  TodayTimelinePage* show(QSize size) {
    // The old page and its dialogs go first, because they were built on the container that the
    // assignment below replaces. The current-container pointer is cleared for the same reason and
    // set again once the new container exists.
    closeAll();
    kit::ProviderContainer::setCurrent(nullptr);
    container = start(extraOverrides());
    kit::ProviderContainer::setCurrent(container.get());
    // The cast gives null when the router came up with something other than this page, so callers
    // assert on the result.
    return qobject_cast<TodayTimelinePage*>(routed.open(
        "/today_timeline",
        [this](const kit::RouterState&) -> QWidget* { return new TodayTimelinePage(*container); }, size));
  }
  void storeThursday(const QList<Period>& periods) {
    WeeklyTimetable week{.className = "Class_8"};
    // Days count from 0 for Monday, so 3 is Thursday and matches the date on the fake clock.
    week.schedule.set(3, periods);
    settings().put(TimetableNotifier::storageKey("school_001", "Class_8"),
                   QString::fromUtf8(kit::compactJson(week.toJson())));
  }

  kit::ScopedFakeClock fake;
  lumora::test::RoutedWindow routed;
};

TEST_F(TodayTimelineScreenTest, ASchoolDayItsDetailAndTheEmptyDay) {
  lumora::test::forEachScreenShot([&](const lumora::test::ScreenShot& shot) {
    // Empty first.
    storeThursday({});
    // The body runs again for the next shot over the same boxes. Without this the chapter logged
    // further down would still be there and the next empty day would not be empty.
    kit::BoxStore::instance().box("quiz_results").remove(AiTeachingAnalyticsService::kLogKey);
    ASSERT_NE(show(shot.windowSize()), nullptr);
    EXPECT_FALSE(
        lumora::test::savePicture(*routed.window(), "timetable/today_timeline_empty_" + shot.suffix())
            .isEmpty());

    Period assembly = lumora::test::timedPeriod(1, "Assembly", 8, 0, 8, 20);
    assembly.isAssembly = true;
    Period maths = lumora::test::timedPeriod(2, "Maths", 8, 20, 9, 5);
    maths.teacherName = "AI Teacher";
    Period breakTime = lumora::test::timedPeriod(3, "Break", 9, 5, 9, 25);
    breakTime.isBreak = true;
    Period science = lumora::test::timedPeriod(4, "Science", 9, 25, 10, 10);
    science.teacherName = "Mrs Rao";
    Period hindi = lumora::test::timedPeriod(5, "Hindi", 10, 10, 10, 55);
    storeThursday({assembly, maths, breakTime, science, hindi});
    // 8:58 lies inside the 8:20 to 9:05 maths period, and class and subject match it too, so the
    // logged chapter belongs to a lesson that is over by 10:00.
    ASSERT_TRUE(AiTeachingAnalyticsService().append(
        ChapterTeachingLog{.className = "Class_8",
                           .subject = "Maths",
                           .chapterTitle = "Fractions",
                           .completedAt = kit::LocalDateTime(2026, 3, 5, 8, 58),
                           .minutesSpent = 32,
                           .quizCorrect = 4,
                           .quizTotal = 5}));
    TodayTimelinePage* page = show(shot.windowSize());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->entries().size(), 11);
    EXPECT_FALSE(
        lumora::test::savePicture(*routed.window(), "timetable/today_timeline_" + shot.suffix()).isEmpty());
    page->showDetail(3);
    // Pending events run first, so that the dialog is shown and painted before it is looked for
    // and photographed.
    drainEvents(10);
    QDialog* detail = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      // Hidden dialogs are passed over. If several were visible, the last one in the list would be
      // taken.
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) detail = d;
    }
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(
        lumora::test::savePicture(*detail, "timetable/today_timeline_detail_" + shot.suffix()).isEmpty());
  });
}

}  // namespace
