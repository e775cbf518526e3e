/*
 * Checks the day log of teaching time, chapters and quiz results that TeachingDayLog keeps in the
 * "quiz_results" box. Writers add to keys that end in the local date, while the stars sit under
 * one key without a date and go on from day to day. Readers turn these values into figures for
 * today or for the last seven days. The fake clock decides which day a call belongs to, so tests
 * move it to write on other days, or put values straight into the box.
 */
#include "features/ai_teaching/domain/teaching_day_log.h"

#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/date_time.h"

#include "support/app_fixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Each test starts at 10:00 on 7 March 2025, which is why the keys below end in 2025-03-07.
class TeachingDayLogTest : public lumora::test::BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    at(kit::LocalDateTime(2025, 3, 7, 10, 0));
  }
  // Takes a local time and converts it to UTC for the clock, so the local date comes out as
  // written in any time zone. It can also move the clock back.
  void at(const kit::LocalDateTime& time) { fake.clock.setNowMicros(time.toUtcMicros()); }
  kit::Box& box() { return kit::BoxStore::instance().box("quiz_results"); }

  kit::ScopedFakeClock fake;
};

TEST_F(TeachingDayLogTest, AFreshBoxGivesNoChaptersAndZeros) {
  EXPECT_EQ(TeachingDayLog::today(), TeachingDayLog::Today{});
  EXPECT_EQ(TeachingDayLog::lastDays(), TeachingDayLog::LastDays{});
}

TEST_F(TeachingDayLogTest, DayKeysUseTheLocalDateWithTwoDigitMonthAndDay) {
  EXPECT_EQ(TeachingDayLog::dayText(), "2025-03-07");
  // One call adds a fixed 18 seconds; the caller passes no time.
  TeachingDayLog::addTeachingSeconds();
  TeachingDayLog::addChapterTouched("Light");
  TeachingDayLog::addQuizResult(2, 3);
  EXPECT_EQ(box().get("day_secs_2025-03-07"), QVariant::fromValue<qint64>(18));
  EXPECT_EQ(box().get("day_chapters_2025-03-07"), QVariantList{"Light"});
  EXPECT_EQ(box().get("day_quiz_right_2025-03-07"), QVariant::fromValue<qint64>(2));
  EXPECT_EQ(box().get("day_quiz_total_2025-03-07"), QVariant::fromValue<qint64>(3));
  // One star for each right answer, so 2 out of 3 gives 2 stars.
  EXPECT_EQ(box().get("stars_total"), QVariant::fromValue<qint64>(2));
  // Integers stay integers, the chapters a list of texts.
  EXPECT_EQ(box().get("day_secs_2025-03-07").typeId(), QMetaType::LongLong);
  EXPECT_EQ(box().get("day_chapters_2025-03-07").typeId(), QMetaType::QVariantList);
}

// The log stores seconds and rounds only when it is read: 54 s is 0.9 min and shows as 1, 90 s is
// 1.5 and shows as 2, and 89 s is just under 1.5 and shows as 1.
TEST_F(TeachingDayLogTest, SecondsShowAsMinutesRoundedHalfUp) {
  for (int i = 0; i < 3; ++i) TeachingDayLog::addTeachingSeconds();
  EXPECT_EQ(TeachingDayLog::today().minutes, 1);  // 54 s
  box().put("day_secs_2025-03-07", 90);
  EXPECT_EQ(TeachingDayLog::today().minutes, 2);  // 1.5 goes up
  box().put("day_secs_2025-03-07", 89);
  EXPECT_EQ(TeachingDayLog::today().minutes, 1);
}

TEST_F(TeachingDayLogTest, AChapterIsListedOncePerDayAndAgainTheNextDay) {
  TeachingDayLog::addChapterTouched("Light");
  TeachingDayLog::addChapterTouched("Sound");
  TeachingDayLog::addChapterTouched("Light");
  EXPECT_EQ(TeachingDayLog::today().chapters, (QStringList{"Light", "Sound"}));
  // Not trimmed or folded: another text is another chapter.
  TeachingDayLog::addChapterTouched("light");
  EXPECT_EQ(TeachingDayLog::today().chapters, (QStringList{"Light", "Sound", "light"}));

  at(kit::LocalDateTime(2025, 3, 8, 9, 0));
  EXPECT_TRUE(TeachingDayLog::today().chapters.isEmpty());
  TeachingDayLog::addChapterTouched("Light");
  EXPECT_EQ(TeachingDayLog::today().chapters, QStringList{"Light"});
  // The new day has its own key, so the three chapters of the day before are still stored.
  EXPECT_EQ(box().get("day_chapters_2025-03-07").toList().size(), 3);
}

// The first day adds up to 3 out of 5. On the next day right and total start at 0, while the stars
// stay at 3 and reach 5 with two more.
TEST_F(TeachingDayLogTest, QuizResultsAddUpAndStarsKeepCountingAcrossDays) {
  TeachingDayLog::addQuizResult(2, 3);
  TeachingDayLog::addQuizResult(1, 2);
  TeachingDayLog::Today today = TeachingDayLog::today();
  EXPECT_EQ(today.right, 3);
  EXPECT_EQ(today.total, 5);
  EXPECT_EQ(today.stars, 3);

  at(kit::LocalDateTime(2025, 3, 8, 9, 0));
  today = TeachingDayLog::today();
  EXPECT_EQ(today.right, 0);
  EXPECT_EQ(today.total, 0);
  EXPECT_EQ(today.stars, 3);
  TeachingDayLog::addQuizResult(2, 2);
  EXPECT_EQ(TeachingDayLog::today().stars, 5);
}

TEST_F(TeachingDayLogTest, ALessonPastMidnightCountsOnBothDays) {
  at(kit::LocalDateTime(2025, 3, 7, 23, 59, 50));
  TeachingDayLog::addTeachingSeconds();
  // Moves from 23:59:50 to 00:00:10. Each call books its whole 18 s on the date at that moment and
  // doesn't split them at midnight.
  fake.clock.advance(20s);
  TeachingDayLog::addTeachingSeconds();
  EXPECT_EQ(box().get("day_secs_2025-03-07").toLongLong(), 18);
  EXPECT_EQ(box().get("day_secs_2025-03-08").toLongLong(), 18);
}

TEST_F(TeachingDayLogTest, LastDaysRoundsEachDayOnItsOwnAndListsEachChapterOnce) {
  // The loop ends on the 7th, which leaves the clock there as the day that lastDays() counts back
  // from.
  for (int day = 5; day <= 7; ++day) {
    at(kit::LocalDateTime(2025, 3, day, 10, 0));
    TeachingDayLog::addTeachingSeconds();
    TeachingDayLog::addChapterTouched(day == 6 ? "Sound" : "Light");
    TeachingDayLog::addQuizResult(1, 2);
  }
  // Eight days back is outside the seven.
  box().put("day_secs_2025-02-27", 6000);
  // The seven days run from 1 to 7 March, so 28 February is the nearest day outside and 1 March
  // the oldest inside.
  box().put("day_chapters_2025-02-28", QVariantList{"Old"});
  box().put("day_secs_2025-03-01", 120);
  box().put("day_chapters_2025-03-01", QVariantList{"Magnets"});

  const TeachingDayLog::LastDays week = TeachingDayLog::lastDays();
  EXPECT_EQ(week.minutes, 2);  // three days of 18 s round to 0 each; 2 minutes on the 1st
  EXPECT_EQ(week.right, 3);
  EXPECT_EQ(week.total, 6);
  // The newest day comes first: "Light" from the 7th, "Sound" from the 6th, then "Magnets" from
  // the 1st. The "Light" of the 5th is already listed.
  EXPECT_EQ(week.chapters, (QStringList{"Light", "Sound", "Magnets"}));
}

// The result written before the box closes isn't seen either: while it is closed, readers give
// zeros and not the last known values.
TEST_F(TeachingDayLogTest, WithTheBoxClosedWritersDoNothingAndReadersGiveZeros) {
  TeachingDayLog::addQuizResult(2, 3);
  kit::BoxStore::instance().closeAll();
  TeachingDayLog::addTeachingSeconds();
  TeachingDayLog::addChapterTouched("Light");
  TeachingDayLog::addQuizResult(1, 1);
  EXPECT_EQ(TeachingDayLog::today(), TeachingDayLog::Today{});
  EXPECT_EQ(TeachingDayLog::lastDays(), TeachingDayLog::LastDays{});
}

// Each key is judged by itself. The text under right stays and reads as 0, while the total still
// rises to 2 in the same call. The stars go from 4.0 to 5, and the chapter isn't added because the
// stored value is no list.
TEST_F(TeachingDayLogTest, AValueOfAnotherKindIsReadAsNothingAndNotOverwritten) {
  box().put("day_quiz_right_2025-03-07", "seven");
  box().put("day_chapters_2025-03-07", "Light");
  box().put("stars_total", 4.0);  // a real still counts
  TeachingDayLog::addQuizResult(1, 2);
  TeachingDayLog::addChapterTouched("Sound");
  EXPECT_EQ(box().get("day_quiz_right_2025-03-07"), QVariant("seven"));
  EXPECT_EQ(box().get("day_chapters_2025-03-07"), QVariant("Light"));
  const TeachingDayLog::Today today = TeachingDayLog::today();
  EXPECT_EQ(today.right, 0);
  EXPECT_EQ(today.total, 2);
  EXPECT_EQ(today.stars, 5);
  EXPECT_TRUE(today.chapters.isEmpty());
}

}  // namespace
