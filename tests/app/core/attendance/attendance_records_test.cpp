// The stored vocabulary of attendance: day texts, counts, roster entries, the register cycle and the
// day map, as every reader of the stored forms relies on them.
#include "core/attendance/attendance_keys.h"
#include "core/attendance/attendance_notifier.h"
#include "core/attendance/attendance_record.h"
#include "core/attendance/attendance_status.h"
#include "core/attendance/class_roster.h"
#include "core/attendance/daily_attendance_state.h"
#include "core/attendance/student.h"
#include "kit/json.h"

#include <gtest/gtest.h>

#include <QVariantMap>

#include <optional>

namespace {

using S = AttendanceStatus;

// The cases cover a month and a day that need a leading zero and the last millisecond of a year,
// which must not roll over into the next day.
TEST(AttendanceRecordsTest, DayTextsAreYearTwoDigitMonthAndTwoDigitDay) {
  struct Case {
    kit::LocalDateTime at;
    const char* day;
  };
  const Case cases[] = {{kit::LocalDateTime(2025, 3, 5, 9, 41), "2025-03-05"},
                        {kit::LocalDateTime(2024, 12, 31, 23, 59, 59, 999), "2024-12-31"},
                        {kit::LocalDateTime(2026, 1, 1), "2026-01-01"}};
  for (const Case& c : cases) {
    EXPECT_EQ(AttendanceNotifier::dateKey(c.at), c.day);
    // The same day built from its numbers must give the same text, as both forms end up in store
    // keys and a difference would split one day in two.
    EXPECT_EQ(AttendanceNotifier::dateKeyOf(c.at.year(), c.at.month(), c.at.day()), c.day);
  }
  // These texts are the keys of data already stored on devices. Changing a prefix or the order of
  // the parts would leave that data unread.
  EXPECT_EQ(AttendanceKeys::dayMapKey("s1", "Class_8", "2025-03-05"), "attendance_s1_Class_8_2025-03-05");
  EXPECT_EQ(AttendanceKeys::recordsKey("s1", "2025-03-05"), "attendance_records_s1_2025-03-05");
  EXPECT_EQ(AttendanceKeys::rosterKey("s1", "Class_8"), "students_s1_Class_8");
  EXPECT_EQ(AttendanceKeys::schoolOrDefault(std::nullopt), "school_001");
  // A null text counts as no school at all, so keys are not built with a gap where the school
  // belongs.
  EXPECT_EQ(AttendanceKeys::schoolOrDefault(QString()), "school_001");
}

TEST(AttendanceRecordsTest, CountsOverTheStatusMap) {
  struct Case {
    QList<DailyAttendanceState::Mark> marks;
    int present, absent, late, total, totalMarked;
  };
  // The total counts every mark, but totalMarked is 3 of 4 in both filled rows. It is not the sum
  // of the three counts beside it: in the last row present, absent and late give 1 + 1 + 0 = 2,
  // while totalMarked is 3.
  const Case cases[] = {
      {{{"a", S::present}, {"b", S::absent}, {"c", S::late}, {"d", S::leave}}, 1, 1, 1, 4, 3},
      {{}, 0, 0, 0, 0, 0},
      {{{"a", S::halfDay}, {"b", S::medical}, {"c", S::absent}, {"d", S::present}}, 1, 1, 0, 4, 3},
  };
  for (const Case& c : cases) {
    const DailyAttendanceState state{.className = "Class_8", .statusMap = c.marks};
    EXPECT_EQ(state.presentCount(), c.present);
    EXPECT_EQ(state.absentCount(), c.absent);
    EXPECT_EQ(state.lateCount(), c.late);
    EXPECT_EQ(state.total(), c.total);
    EXPECT_EQ(state.totalMarked(), c.totalMarked);
  }
  const DailyAttendanceState marked{.className = "Class_8", .date = kit::LocalDateTime(2025, 3, 5)};
  // Only the fields named in the argument change, and the rest, such as class and date, is taken
  // from the original.
  const DailyAttendanceState next = marked.copyWith({.isSubmitted = true});
  EXPECT_EQ(next.className, "Class_8");
  EXPECT_EQ(next.date, marked.date);
  EXPECT_TRUE(next.isSubmitted);
}

TEST(AttendanceRecordsTest, StudentJsonFillsOptionalTextsAndRefusesAMissingOrWrongKindOfRequiredKey) {
  // These four keys are the least a student can be read from. Each bad case below starts from this
  // map and spoils one thing, so that a refusal has a single cause.
  const QVariantMap required{
      {"id", "s01"}, {"name", "Aarav"}, {"className", "Class_8"}, {"rollNumber", "01"}};
  const Student student = Student::fromJson(required);
  EXPECT_EQ(student, (Student{.id = "s01", .name = "Aarav", .className = "Class_8", .rollNumber = "01"}));
  EXPECT_EQ(student.parentPhone, std::nullopt);

  QVariantMap nulls = required;
  // An explicit null reads like a missing key: the Hindi name becomes an empty text, and the phone
  // stays unset.
  nulls.insert("nameHindi", QVariant::fromValue(nullptr));
  nulls.insert("parentPhone", QVariant::fromValue(nullptr));
  EXPECT_EQ(Student::fromJson(nulls), student);

  struct Bad {
    const char* why;
    QVariantMap json;
  };
  QVariantMap noRoll = required;
  noRoll.remove("rollNumber");
  QVariantMap numberRoll = required;
  numberRoll.insert("rollNumber", 7);
  QVariantMap numberPhone = required;
  numberPhone.insert("parentPhone", 98765);
  QVariantMap listSection = required;
  listSection.insert("section", QVariantList{"A"});
  for (const Bad& bad :
       {Bad{"no rollNumber", noRoll}, Bad{"a number as rollNumber", numberRoll},
        Bad{"a number as parentPhone", numberPhone}, Bad{"a list as section", listSection}}) {
    // A value of the wrong kind is refused and not converted: the number 7 does not become the
    // roll number "7". That holds for optional keys too, so parentPhone may be missing or null but
    // not a number.
    EXPECT_THROW(Student::fromJson(bad.json), std::invalid_argument) << bad.why;
  }
  EXPECT_THROW(Student::fromJson(QVariantList{}), std::invalid_argument);

  Student full = student;
  full.parentPhone = "9876543210";
  full.section = "B";
  // The keys come in a fixed order, and optional texts that were never set are written as empty
  // strings, not left out.
  EXPECT_EQ(kit::encodeJson(QVariant::fromValue(full.toJson())),
            R"({"id":"s01","name":"Aarav","nameHindi":"","className":"Class_8","fatherName":"","gender":"",)"
            R"("category":"","section":"B","rollNumber":"01","parentPhone":"9876543210"})");
  // Going through text and back must give an equal student, since cached rosters are stored in
  // this form.
  EXPECT_EQ(Student::fromJson(*kit::decodeJson(kit::encodeJson(QVariant::fromValue(full.toJson())))), full);
  EXPECT_TRUE(student.toJson().value("parentPhone").isNull());
}

// Late is the outcome of no step in the cycle, but a cell that already holds it, for example from
// a stored day map, must still lead somewhere: the next tap makes it present, as with an empty
// cell.
TEST(AttendanceRecordsTest, TheRegisterCycleSkipsLate) {
  const std::pair<std::optional<S>, S> cases[] = {
      {std::nullopt, S::present}, {S::present, S::absent},  {S::absent, S::leave}, {S::leave, S::halfDay},
      {S::halfDay, S::medical},   {S::medical, S::present}, {S::late, S::present}};
  for (const auto& [from, to] : cases) EXPECT_EQ(nextInRegisterCycle(from), to);
  // Valid indexes run from 0 to 5. A value outside gives nothing instead of a status, which lets
  // the readers of stored maps notice bad data.
  EXPECT_EQ(attendanceStatusFromIndex(5), S::medical);
  EXPECT_EQ(attendanceStatusFromIndex(6), std::nullopt);
  EXPECT_EQ(attendanceStatusFromIndex(-1), std::nullopt);
}

TEST(AttendanceRecordsTest, RecordsAndRostersKeepTheirOrder) {
  const AttendanceRecord record{.studentId = "s02",
                                .studentName = "Priya",
                                .className = "Class_8",
                                .date = kit::LocalDateTime(2025, 3, 5, 9, 41, 7, 123),
                                .status = S::absent,
                                .markedAt = kit::LocalDateTime(2025, 3, 5, 10, 0)};
  // Times are written with three digits of milliseconds even when they are zero, and a note that
  // was not set is written as null.
  EXPECT_EQ(
      kit::encodeJson(QVariant::fromValue(record.toJson())),
      R"({"studentId":"s02","studentName":"Priya","className":"Class_8","date":"2025-03-05T09:41:07.123",)"
      R"("status":1,"markedAt":"2025-03-05T10:00:00.000","note":null})");
  // Here the key itself is gone, which is different from a null note. The register's queue entries
  // use records of this shape.
  EXPECT_FALSE(record.toJson(AttendanceRecord::NoteKey::omitted).contains("note"));

  QList<Student> students{
      {.id = "a", .rollNumber = "2"}, {.id = "b", .rollNumber = "10"}, {.id = "c", .rollNumber = "1"}};
  // Roll numbers are compared as text, so "10" comes before "2" and the order is c, b, a. Numbers
  // with a leading zero, such as the samples' "01" to "12", sort as one would count.
  sortByRollNumber(students);
  EXPECT_EQ(students[0].id, "c");
  EXPECT_EQ(students[1].id, "b");
  EXPECT_EQ(students[2].id, "a");

  // The samples take on whichever class is asked for, so the same twelve ids appear in each class
  // that shows them.
  const ClassRoster demo = demoRoster("Class_9");
  ASSERT_EQ(demo.students.size(), 12);
  EXPECT_TRUE(demo.isDemo);
  EXPECT_EQ(demo.students.front().id, "s01");
  EXPECT_EQ(demo.students.back().rollNumber, "12");
  for (const Student& s : demo.students) {
    EXPECT_EQ(s.className, "Class_9");
    EXPECT_FALSE(s.nameHindi.isEmpty());
  }
}

TEST(AttendanceRecordsTest, ADayMapReadsOnlyAsAnObjectOfIndexes) {
  struct Case {
    QVariant stored;
    bool complete;
    int marksRead;
  };
  // Reading stops at the first bad value: with 7 for s02 only s01 is read, and the valid s03 after
  // it is not. A fraction such as 1.0 or a true is refused although it could be converted to a
  // number. An empty object is complete, which sets a day without marks apart from one that cannot
  // be read.
  const Case cases[] = {
      {QString(R"({"s01":0,"s02":1,"s03":5})"), true, 3},
      {QString("{}"), true, 0},
      {QString("[1,2]"), false, 0},
      {QString(R"({"s01":0,"s02":7,"s03":1})"), false, 1},
      {QString(R"({"s01":1.0})"), false, 0},
      {QString(R"({"s01":true})"), false, 0},
      {QString("not json"), false, 0},
      {QVariant(), false, 0},
      {QVariant(42), false, 0},
  };
  for (const Case& c : cases) {
    const AttendanceDayMapRead read = AttendanceDayMapRead::of(c.stored);
    EXPECT_EQ(read.complete, c.complete) << c.stored.toString().toStdString();
    EXPECT_EQ(read.marks.size(), c.marksRead) << c.stored.toString().toStdString();
  }
  // Here s09 stands before s01, an order that a sorted map would turn round. Both reading and
  // encoding keep it, so a day map can be rewritten without shuffling its entries.
  const AttendanceDayMapRead read = AttendanceDayMapRead::of(QString(R"({"s09":2,"s01":0})"));
  EXPECT_EQ(read.marks, (QList<DailyAttendanceState::Mark>{{"s09", S::late}, {"s01", S::present}}));
  EXPECT_EQ(AttendanceDayMapRead::encode(read.marks), R"({"s09":2,"s01":0})");
}

}  // namespace
