/*
 * Checks how a class's week is written as JSON, read back from the settings, and asked for its
 * periods at a given moment. Stored values go in through loadStored(), which uses the notifier's
 * own loader, so parsing and the fall back to the default week are tested together. Days are
 * numbered from 0 for Monday to 6 for Sunday, both in the schedule and in weekMoment(). Tests
 * about the current period set the fake clock first, because a period compares itself with the
 * clock.
 */
#include "features/timetable/data/timetable_notifier.h"
#include "features/timetable/domain/weekly_timetable.h"

#include "kit/clock.h"
#include "kit/json.h"

#include "support/app_fixture.h"

#include "timed_period.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using lumora::test::timedPeriod;

// 14 December 2026 is a Monday.
kit::LocalDateTime weekMoment(int day, int hour, int minute, int second = 0, int ms = 0) {
  // Day 0 is the 14th and day 6 is Sunday the 20th, so `day` is the same number as the schedule's
  // key for that weekday.
  return kit::LocalDateTime(2026, 12, 14 + day, hour, minute, second, ms);
}

// Compact text from ordered JSON keeps the members in sequence, so comparing strings checks their
// order as well as their values.
QString encoded(const kit::OrderedJson& json) {
  return QString::fromUtf8(kit::compactJson(json));
}

class WeeklyTimetableTest : public lumora::test::BoxesFixture {
 protected:
  // What loading finds for `stored` under the key of school_001 and Class_8.
  WeeklyTimetable loadStored(const QVariant& stored) {
    // Each call overwrites the same key, so the cases of a loop do not affect one another.
    settings().put(QStringLiteral("timetable_school_001_Class_8"), stored);
    return TimetableNotifier::_loadOrDefaultTimetable("school_001", "Class_8");
  }
  kit::ScopedFakeClock fake;
};

TEST_F(WeeklyTimetableTest, DefaultPeriodEncodesInTheStoredMemberOrder) {
  const WeeklyTimetable week = TimetableNotifier::_defaultTimetable("Class_8");
  ASSERT_NE(week.schedule.find(0), nullptr);
  // The text is compared whole: flags that are false and empty texts are written out too, not left
  // away.
  EXPECT_EQ(encoded(week.schedule.find(0)->first().toJson()),
            R"({"number":1,"subject":"Assembly","teacherName":"","startHour":8,"startMinute":0,"endHour":8,)"
            R"("endMinute":20,"isBreak":false,"isAssembly":true,"isGame":false,"isExam":false,"room":""})");
}

TEST_F(WeeklyTimetableTest, AWeekReadsBackAsWrittenWithDaysInTheirOrder) {
  // Text in Devanagari and a name with quotation marks show that encoding and escaping survive the
  // round trip.
  Period lab = timedPeriod(2, "विज्ञान", 9, 5, 9, 50);
  lab.teacherName = "Sunita \"Didi\"";
  lab.room = "Science Lab";
  lab.isExam = true;
  Period games = timedPeriod(1, "Games", 8, 0, 8, 45);
  games.isGame = true;
  // The days are deliberately out of sequence, and day 5 has an empty list: neither sorting the
  // days nor dropping the empty one would pass.
  WeeklyTimetable week{.className = "Class_9", .schedule = {{3, {games, lab}}, {0, {lab}}, {5, {}}}};

  const QString text = encoded(week.toJson());
  const std::optional<kit::OrderedJson> json = kit::parseJson(text.toUtf8());
  ASSERT_TRUE(json);
  QStringList members, days;
  for (const auto& [key, value] : json->items()) members << QString::fromStdString(key);
  for (const auto& [key, value] : json->at("schedule").items()) days << QString::fromStdString(key);
  EXPECT_EQ(members, (QStringList{"className", "schedule"}));
  EXPECT_EQ(days, (QStringList{"3", "0", "5"}));
  // The text is stored under the key of Class_8 but names Class_9, and it still loads as written:
  // the class name comes from the stored text and is not compared with the key.
  EXPECT_EQ(loadStored(text), week);
}

TEST_F(WeeklyTimetableTest, AnyUnreadablePartGivesTheWholeDefaultWeek) {
  // A readable period for day 0 stands beside the faulty one in day 1. Since the result must equal
  // the default week, one bad period discards the good day too.
  const QString good =
      R"({"number":1,"subject":"Hindi","startHour":8,"startMinute":0,"endHour":8,"endMinute":45})";
  auto weekWith = [&](const QString& period) {
    return QStringLiteral(R"({"className":"Class_8","schedule":{"0":[%1],"1":[%2]}})").arg(good, period);
  };
  struct Case {
    const char* why;
    QVariant stored;
  };
  // Numbers must be whole and fit an int: 8.0 is refused although its value is whole, and
  // 9999999999 is above 2147483647. The last case has the right shape but is a map and not JSON
  // text, which is refused as well.
  const Case cases[] = {
      {"no startHour",
       weekWith(R"({"number":2,"subject":"Maths","startMinute":0,"endHour":9,"endMinute":30})")},
      {"startHour null",
       weekWith(
           R"({"number":2,"subject":"Maths","startHour":null,"startMinute":0,"endHour":9,"endMinute":30})")},
      {"startHour text",
       weekWith(
           R"({"number":2,"subject":"Maths","startHour":"8","startMinute":0,"endHour":9,"endMinute":30})")},
      {"startHour real",
       weekWith(
           R"({"number":2,"subject":"Maths","startHour":8.0,"startMinute":0,"endHour":9,"endMinute":30})")},
      {"startHour beyond int",
       weekWith(R"({"number":2,"subject":"Maths","startHour":9999999999,"startMinute":0,)"
                R"("endHour":9,"endMinute":30})")},
      {"no subject", weekWith(R"({"number":2,"startHour":8,"startMinute":0,"endHour":9,"endMinute":30})")},
      {"room a number", weekWith(R"({"number":2,"subject":"Maths","startHour":8,"startMinute":0,"endHour":9,)"
                                 R"("endMinute":30,"room":5})")},
      {"flag a text", weekWith(R"({"number":2,"subject":"Maths","startHour":8,"startMinute":0,"endHour":9,)"
                               R"("endMinute":30,"isBreak":"yes"})")},
      {"period not an object", weekWith("7")},
      {"day not a list", QStringLiteral(R"({"className":"Class_8","schedule":{"0":{}}})")},
      {"day key not a number", QStringLiteral(R"({"className":"Class_8","schedule":{"Mon":[]}})")},
      {"schedule a list", QStringLiteral(R"({"className":"Class_8","schedule":[]})")},
      {"no className", QStringLiteral(R"({"schedule":{}})")},
      {"className a number", QStringLiteral(R"({"className":8,"schedule":{}})")},
      {"a list", QStringLiteral("[]")},
      {"not JSON", QStringLiteral(R"({"className":"Class_8",)")},
      {"not text", QVariant(QVariantMap{{"className", "Class_8"}, {"schedule", QVariantMap{}}})},
  };
  const WeeklyTimetable fallback = TimetableNotifier::_defaultTimetable("Class_8");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(loadStored(c.stored), fallback);
  }
  // The stored text stays as it was until a save replaces it.
  loadStored(QStringLiteral("{broken"));
  // Loading only reads: falling back to the default week does not write it over the unreadable
  // text.
  EXPECT_EQ(settings().get("timetable_school_001_Class_8"), "{broken");

  // With the boxes closed there is no store to read from, and the loader must still answer with
  // the default week.
  kit::BoxStore::instance().closeAll();
  EXPECT_EQ(TimetableNotifier::_loadOrDefaultTimetable("school_001", "Class_8"), fallback);
}

TEST_F(WeeklyTimetableTest, OptionalMembersDefaultAndAnyOrderReads) {
  // A null `room` or `isGame` counts as absent and takes its default, the unknown member "extra"
  // is ignored, and the members may come in any sequence.
  const WeeklyTimetable week = loadStored(QStringLiteral(
      R"({"schedule":{"2":[{"endMinute":45,"room":null,"subject":"Hindi","isGame":null,"extra":[1],)"
      R"("endHour":8,"startMinute":0,"startHour":8,"number":1}]},"className":"Class_8"})"));
  Period expected = timedPeriod(1, "Hindi", 8, 0, 8, 45);
  EXPECT_EQ(week, (WeeklyTimetable{.className = "Class_8", .schedule = {{2, {expected}}}}));
  // No "5": nothing on Saturday; and nothing on any Sunday.
  EXPECT_TRUE(week.periodsForDay(weekMoment(5, 9, 0)).isEmpty());
  EXPECT_EQ(week.periodsForDay(weekMoment(2, 9, 0)).size(), 1);
  // A list stored under 6 is not handed out: Sunday has no periods even when the schedule holds
  // some for it.
  const WeeklyTimetable sundayStored{.className = "Class_8", .schedule = {{6, {expected}}}};
  EXPECT_TRUE(sundayStored.periodsForDay(weekMoment(6, 9, 0)).isEmpty());
  EXPECT_TRUE(TimetableNotifier::_defaultTimetable("Class_8").periodsForDay(weekMoment(6, 9, 0)).isEmpty());
}

TEST_F(WeeklyTimetableTest, ClockTextsDurationAndLab) {
  struct Case {
    Period period;
    const char* start;
    const char* end;
    const char* duration;
  };
  // The duration is the plain difference in minutes: 13:40 is 820 and 12:55 is 775, which leaves
  // 45. An end before its start is neither refused nor carried over midnight, so 10:00 to 09:30
  // gives -30.
  const Case cases[] = {
      {timedPeriod(1, "Hindi", 8, 5, 8, 50), "08:05", "08:50", "45min"},
      {timedPeriod(1, "Maths", 12, 55, 13, 40), "12:55", "13:40", "45min"},
      {timedPeriod(1, "Late", 10, 0, 9, 30), "10:00", "09:30", "-30min"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.period.startTime(), c.start);
    EXPECT_EQ(c.period.endTime(), c.end);
    EXPECT_EQ(c.period.duration(), c.duration);
  }
  Period p = timedPeriod(1, "Science", 9, 0, 9, 45);
  // "lab" counts in any letter case and anywhere in the room's name, even as the start of a longer
  // word, but its letters must stand together.
  for (const char* room : {"Computer LAB", "lab 2", "Laboratory"}) {
    p.room = room;
    EXPECT_TRUE(p.isLab()) << room;
  }
  for (const char* room : {"", "Room 4", "L a b"}) {
    p.room = room;
    EXPECT_FALSE(p.isLab()) << room;
  }
}

TEST_F(WeeklyTimetableTest, APeriodIsCurrentStrictlyInsideItsMinutesToTheSecond) {
  const Period maths = timedPeriod(3, "Maths", 9, 5, 9, 50);
  // Starts after it ends, so no moment can lie between its bounds and it is never current.
  const Period backwards = timedPeriod(3, "Maths", 9, 50, 9, 5);
  struct Case {
    kit::LocalDateTime at;
    bool current;
  };
  // Both ends are excluded and fractions of a second are dropped. 09:05:00.999 still counts as
  // 09:05:00, the start itself, and is outside; 09:05:01 is inside. 09:49:59.999 counts as
  // 09:49:59 and is inside; 09:50:00 is outside.
  const Case cases[] = {
      {weekMoment(0, 9, 5, 0), false},       {weekMoment(0, 9, 5, 0, 999), false},
      {weekMoment(0, 9, 5, 1), true},        {weekMoment(0, 9, 30, 0), true},
      {weekMoment(0, 9, 49, 59, 999), true}, {weekMoment(0, 9, 50, 0), false},
      {weekMoment(0, 9, 50, 0, 500), false}, {weekMoment(0, 8, 0, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.toIso8601().toStdString());
    // isCurrentPeriod() takes no time as an argument, so the moment has to be given through the
    // clock.
    fake.clock.setNowMicros(c.at.toUtcMicros());
    EXPECT_EQ(maths.isCurrentPeriod(), c.current);
    EXPECT_FALSE(backwards.isCurrentPeriod());
  }
}

TEST_F(WeeklyTimetableTest, TheCurrentPeriodSkipsBreaksAndTheAssembly) {
  WeeklyTimetable week = TimetableNotifier::_defaultTimetable("Class_8");
  Period games = timedPeriod(1, "Games", 8, 0, 9, 0);
  games.isGame = true;
  // Replaces Wednesday's whole list with one games period, to show that games count as a current
  // period, unlike breaks and the assembly.
  week.schedule.set(2, {games});
  struct Case {
    kit::LocalDateTime at;
    const char* subject;  // null: none
  };
  const Case cases[] = {
      {weekMoment(0, 8, 10), nullptr},                                      // the assembly
      {weekMoment(0, 9, 30), "Maths"},    {weekMoment(0, 10, 0), nullptr},  // the break
      {weekMoment(0, 13, 0), "Computer"}, {weekMoment(0, 13, 40), nullptr}, {weekMoment(2, 8, 30), "Games"},
      {weekMoment(5, 9, 30), "Maths"},    {weekMoment(5, 10, 30), nullptr},  // Saturday ends at 10:10
      {weekMoment(6, 9, 30), nullptr},                                       // Sunday
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.toIso8601().toStdString());
    // The clock and the argument get the same moment, so the weekday and the time of day agree
    // whichever of the two each is taken from.
    fake.clock.setNowMicros(c.at.toUtcMicros());
    const std::optional<Period> now = week.currentPeriod(c.at);
    // Checked before the subject, so that a period found where none is expected, or the reverse,
    // ends the test before a null subject is compared.
    ASSERT_EQ(now.has_value(), c.subject != nullptr);
    if (now) EXPECT_EQ(now->subject, c.subject);
  }
}

// Spaces, tabs and line breaks around the name are ignored, but the inside must match exactly:
// other letter case, a second space between the words, or anything added before or after makes it
// another teacher.
TEST(AiTeacherNameTest, OnlyTheExactTrimmedName) {
  for (const char* name : {"AI Teacher", "  AI Teacher\t", "\nAI Teacher "})
    EXPECT_TRUE(isTaughtByAiTeacher(name)) << name;
  for (const char* name : {"", "ai teacher", "AI TEACHER", "AI  Teacher", "AI Teacher 2", "Mr AI Teacher"}) {
    EXPECT_FALSE(isTaughtByAiTeacher(name)) << name;
  }
}

}  // namespace
