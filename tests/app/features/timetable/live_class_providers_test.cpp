/*
 * Checks how the live class is resolved from the stored week, the scanned chapters, the shown
 * class and the clock, through a provider container. The fixture fixes the time, writes a week to
 * the settings and signs a teacher in before the tests read a provider; a test then changes one
 * input and reads the resolution again. Completed chapters are the input that does not announce
 * itself: they reach the resolution through an explicit invalidate.
 */
#include "features/timetable/data/live_class_providers.h"

#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/content/presentation/providers/teaching_selection_providers.h"
#include "features/timetable/data/auto_period_engine.h"
#include "features/timetable/data/timetable_notifier.h"
#include "kit/clock.h"
#include "kit/json.h"

#include "support/app_fixture.h"
#include "support/test_util.h"

#include "session_as.h"
#include "timed_period.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

using kit::LocalDateTime;
using lumora::test::await;

// The path is built from the name, so two names give two distinct chapters, while calling it twice
// with one name gives equal values: markCompleted gets a fresh copy of Ch 1 and still has to match
// it.
ChapterContent liveChapter(const QString& name) {
  return ChapterContent{.className = "Class_8",
                        .subject = "Maths",
                        .chapterName = name,
                        .chapterPath = "C:/c/Class_8/Maths/" + name,
                        .videoParts = {"C:/c/Class_8/Maths/" + name + "/part1.mp4"}};
}

// Thursday 5 March 2026 at 09:20, inside the Maths period 09:05-09:50 of the stored week.
class LiveClassProvidersTest : public lumora::test::BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    // Clock and week are set before the container exists, so no provider starts from the real time
    // or an empty store.
    fake.clock.setNowMicros(LocalDateTime(2026, 3, 5, 9, 20).toUtcMicros());
    storeWeek("AI Teacher");
    // The school id is overridden with an empty optional, while the week lies under school_001,
    // the id that the signed-in user carries.
    container = std::make_unique<kit::ProviderContainer>(std::vector<kit::Override>{
        effectiveSchoolIdProvider.overrideWithValue(std::make_shared<std::optional<QString>>())});
    lumora::test::signInAs(*container, UserRole::teacher);
  }
  void TearDown() override {
    // Providers go first, before the base fixture tears down what they read.
    container.reset();
    BoxesFixture::TearDown();
  }
  void storeWeek(const QString& teacher) {
    Period maths = lumora::test::timedPeriod(1, "Maths", 9, 5, 9, 50);
    maths.teacherName = teacher;
    WeeklyTimetable week{.className = "Class_8"};
    // Days count from Monday as 0, so 3 is Thursday, the day of the fixed clock.
    week.schedule.set(3, {maths});
    settings().put(TimetableNotifier::storageKey("school_001", "Class_8"),
                   QString::fromUtf8(kit::compactJson(week.toJson())));
  }
  const LiveClassResolution& resolution() { return container->read(liveClassResolutionProvider); }
  void scan(const QList<ChapterContent>& chapters) {
    container->read(contentScanProvider).setState(ScanState{ScanStatus::done, chapters});
  }

  kit::ScopedFakeClock fake;
  std::unique_ptr<kit::ProviderContainer> container;
};

TEST_F(LiveClassProvidersTest, TheClassClockTicksEveryThirtySecondsFromTheFirstRead) {
  scan({liveChapter("Ch 1")});
  const int timersBefore = fake.clock.pendingTimers();
  fake.clock.advance(std::chrono::minutes(2));  // nobody has read the resolution: no clock yet
  EXPECT_EQ(fake.clock.pendingTimers(), timersBefore);
  EXPECT_EQ(resolution().minutesLeft, 28);  // 09:22
  EXPECT_EQ(fake.clock.pendingTimers(), timersBefore + 1);

  int recomputed = 0;
  QObject context;
  // Read again at every change, as the page that shows it does.
  container->listen(liveClassResolutionProvider, &context, [&] {
    ++recomputed;
    resolution();
  });
  struct Step {
    std::chrono::seconds by;
    int recomputed;
    int minutesLeft;
  };
  // Ticks count from the first read at 09:22:00: 29 seconds bring none, one more second the first,
  // and the last 90 seconds three, taking the count from 2 to 5. At 09:24:30 there are 25.5
  // minutes to go and the value is 26, so a started minute counts whole.
  const Step steps[] = {{std::chrono::seconds(29), 0, 28},
                        {std::chrono::seconds(1), 1, 28},    // 09:22:30
                        {std::chrono::seconds(30), 2, 27},   // 09:23:00
                        {std::chrono::seconds(90), 5, 26}};  // 09:24:30
  for (const Step& s : steps) {
    fake.clock.advance(s.by);
    EXPECT_EQ(recomputed, s.recomputed);
    EXPECT_EQ(resolution().minutesLeft, s.minutesLeft);
  }
  // Out of the period within a tick of its end.
  fake.clock.advance(std::chrono::seconds(25 * 60 + 30));  // 09:50:00
  // The end is exclusive: at exactly 09:50 the period no longer runs.
  EXPECT_EQ(resolution().mode, LiveClassMode::idle);
  EXPECT_EQ(resolution().message.value_or(""), "No class period right now");
}

TEST_F(LiveClassProvidersTest, RecomputedWhenAnInputChangesOrWhenInvalidated) {
  EXPECT_EQ(resolution().mode, LiveClassMode::noContent);
  EXPECT_EQ(resolution().message.value_or(""), "No Maths video found for Class_8");

  // Given in reverse order, so getting Ch 1 shows that the first in the scan is not simply taken.
  scan({liveChapter("Ch 2"), liveChapter("Ch 1")});
  ASSERT_EQ(resolution().mode, LiveClassMode::teaching);
  EXPECT_EQ(resolution().chapter->chapterName, "Ch 1");

  // The page finishes a chapter and asks again.
  container->read(autoPeriodEngineProvider).markCompleted(liveChapter("Ch 1"));
  // Still the old chapter: marking one completed does not by itself make the resolution recompute.
  EXPECT_EQ(resolution().chapter->chapterName, "Ch 1");
  container->invalidate(liveClassResolutionProvider);
  EXPECT_EQ(resolution().chapter->chapterName, "Ch 2");

  // A human teacher's period, then the AI let in.
  Period maths = lumora::test::timedPeriod(1, "Maths", 9, 5, 9, 50);
  maths.teacherName = "Mrs Rao";
  await(container->read(timetableProvider).applyToDays({3}, {maths}));
  EXPECT_EQ(resolution().mode, LiveClassMode::humanTeacher);
  EXPECT_EQ(resolution().message.value_or(""), "Maths is taught by Mrs Rao this period");
  container->read(manualAiOverrideProvider).setState(true);
  EXPECT_EQ(resolution().mode, LiveClassMode::teaching);
  container->read(manualAiOverrideProvider).setState(false);
  EXPECT_EQ(resolution().mode, LiveClassMode::humanTeacher);
}

TEST_F(LiveClassProvidersTest, OnlyTheWeekOfTheShownClassCounts) {
  scan({liveChapter("Ch 1")});
  EXPECT_EQ(container->read(liveClassNameProvider).state(), "Class_8");
  EXPECT_EQ(resolution().mode, LiveClassMode::teaching);

  container->read(liveClassNameProvider).setState("Class_9");
  // The live week is still that of the selected class, Class_8, so it does not count for the name
  // Class_9.
  EXPECT_EQ(resolution().mode, LiveClassMode::idle);
  EXPECT_EQ(resolution().message.value_or(""), "No timetable set for this class");

  // Another live week starts the name afresh from its class.
  container->read(selectedClassProvider).setState(QStringLiteral("Class_7"));
  EXPECT_EQ(container->read(liveClassNameProvider).state(), "Class_7");
  // Its built-in week has a Maths period at this time, with nobody assigned.
  EXPECT_EQ(resolution().mode, LiveClassMode::humanTeacher);
  EXPECT_EQ(resolution().period->subject, "Maths");
}

}  // namespace
