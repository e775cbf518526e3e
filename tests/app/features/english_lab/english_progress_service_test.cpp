/*
 * Checks the streak, the level and the done lessons that the progress service keeps in the
 * settings box, with the day taken from a fake clock. A test moves the clock first, then acts
 * through the service and reads the result back from it or straight from the box. The service's
 * writing calls answer nullopt on success and a value on failure. Cases that share a test also
 * share the box, so leftovers count unless it is cleared.
 */
#include "features/english_lab/data/english_progress_service.h"

#include "kit/clock.h"

#include "support/app_fixture.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <vector>

namespace {

// Half past nine local time on that day, in the microseconds the clock takes: milliseconds times
// 1000.
qint64 atLocalDay(int year, int month, int day) {
  return QDateTime(QDate(year, month, day), QTime(9, 30)).toMSecsSinceEpoch() * 1000;
}

struct Day {
  int year;
  int month;
  int day;
};

class EnglishProgressServiceTest : public lumora::test::BoxesFixture {
 protected:
  void on(Day d) { clock.clock.setNowMicros(atLocalDay(d.year, d.month, d.day)); }
  // Activity on each day in turn; the streak after the last one.
  int activeOn(const std::vector<Day>& days) {
    for (const Day& d : days) {
      on(d);
      EXPECT_EQ(service.touchStreak(), std::nullopt);
    }
    return service.streakCount();
  }

  kit::ScopedFakeClock clock;
  EnglishProgressService service;
};

TEST_F(EnglishProgressServiceTest, TheFirstActivityStartsTheStreakToday) {
  on({2026, 3, 7});
  EXPECT_EQ(service.streakCount(), 0);
  EXPECT_FALSE(service.activeToday());
  EXPECT_EQ(activeOn({{2026, 3, 7}}), 1);
  EXPECT_TRUE(service.activeToday());
  EXPECT_EQ(settings().get(EnglishProgressService::kLastActiveDayKey).toString(), "2026-03-07");
}

struct StreakCase {
  const char* name;
  std::vector<Day> days;
  int streak;
};

TEST_F(EnglishProgressServiceTest, ConsecutiveDaysAddOneAndGapsStartAgain) {
  const std::vector<StreakCase> cases = {
      {"next day", {{2026, 3, 7}, {2026, 3, 8}}, 2},
      {"same day again", {{2026, 3, 7}, {2026, 3, 8}, {2026, 3, 8}}, 2},
      {"gap of two days", {{2026, 3, 5}, {2026, 3, 8}}, 1},
      {"across the new year", {{2026, 12, 31}, {2027, 1, 1}}, 2},
      {"across a month end", {{2026, 2, 28}, {2026, 3, 1}}, 2},
  };
  for (const StreakCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the last active day of one case would be the starting point of the next.
    settings().clear();
    EXPECT_EQ(activeOn(c.days), c.streak);
  }
}

TEST_F(EnglishProgressServiceTest, AMissedDayShowsOnlyAtTheNextActivity) {
  activeOn({{2026, 3, 4}, {2026, 3, 5}});
  on({2026, 3, 7});
  // The count is the stored one and is not lowered by the missed 6th. The next activity, on the
  // 8th, finds the 5th as the last active day and starts again at 1.
  EXPECT_EQ(service.streakCount(), 2);
  EXPECT_FALSE(service.activeToday());
  on({2026, 3, 8});
  EXPECT_EQ(service.touchStreak(), std::nullopt);
  EXPECT_EQ(service.streakCount(), 1);
}

TEST_F(EnglishProgressServiceTest, StoredLevelsOutsideTheSixReadAsNone) {
  EXPECT_EQ(service.level(), std::nullopt);
  // The type counts as well as the range: the text "2" and the double 2.0 are refused although 2
  // is a level.
  for (const QVariant& stored : {QVariant(6), QVariant(-1), QVariant(QStringLiteral("2")), QVariant(2.0)}) {
    SCOPED_TRACE(stored.toString().toStdString());
    settings().put(EnglishProgressService::kLevelKey, stored);
    EXPECT_EQ(service.level(), std::nullopt);
  }
  EXPECT_EQ(service.setLevel(EnglishStudentLevel::school), std::nullopt);
  EXPECT_EQ(settings().get(EnglishProgressService::kLevelKey), QVariant::fromValue<qint64>(3));
  EXPECT_EQ(service.level(), EnglishStudentLevel::school);
  // 0 is a level of its own and must not be read as none stored.
  settings().put(EnglishProgressService::kLevelKey, 0);
  EXPECT_EQ(service.level(), EnglishStudentLevel::abc);
}

TEST_F(EnglishProgressServiceTest, DoneLessonsAreCountedOnceAndAdvanceTheStreak) {
  on({2026, 3, 7});
  EXPECT_EQ(service.markLessonDone(2, 0), std::nullopt);
  on({2026, 3, 8});
  EXPECT_EQ(service.markLessonDone(2, 2), std::nullopt);
  EXPECT_EQ(service.markLessonDone(2, 2), std::nullopt);
  EXPECT_EQ(service.doneLessonCount(2, 3), 2);
  EXPECT_EQ(service.doneLessonCount(2, 2), 1);  // only positions 0 and 1 are asked
  EXPECT_EQ(service.doneLessonCount(1, 3), 0);
  EXPECT_TRUE(service.isLessonDone(2, 0));
  EXPECT_FALSE(service.isLessonDone(2, 1));
  EXPECT_TRUE(settings().get("english_lesson_done_2_0").toBool());
  EXPECT_EQ(service.streakCount(), 2);
}

TEST_F(EnglishProgressServiceTest, AFailedWriteIsReportedAndChangesNothing) {
  on({2026, 3, 7});
  kit::BoxStore& store = kit::BoxStore::instance();
  const QString folder = store.directory();
  store.closeAll();
  EXPECT_NE(service.markLessonDone(0, 0), std::nullopt);
  EXPECT_NE(service.setLevel(EnglishStudentLevel::words), std::nullopt);
  EXPECT_NE(service.touchStreak(), std::nullopt);
  EXPECT_EQ(service.streakCount(), 0);  // reads of a closed store give the defaults
  // Opened again on the same folder, the box shows what was really written: nothing from the three
  // failed calls.
  store.init(folder);
  store.openBox("settings");
  EXPECT_FALSE(service.isLessonDone(0, 0));
  EXPECT_EQ(service.streakCount(), 0);
  EXPECT_EQ(service.level(), std::nullopt);
}

}  // namespace
