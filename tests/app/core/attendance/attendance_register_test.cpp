// The register notifier over the real box store, sync queue and embedded cloud, with the clock on
// 5 March 2025: which days take taps, the month arithmetic, the tap cycle, what one cell change
// writes (day map, queue entry, audit record) and the month's reading of stored day maps.
#include "core/attendance/attendance_keys.h"
#include "core/attendance/attendance_register.h"
#include "core/sync/firestore_sync_service.h"
#include "core/sync/sync_queue_service.h"
#include "kit/json.h"

#include "support/attendance_device.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

using lumora::test::await;
using S = AttendanceStatus;

// These tests build the register notifier directly and not through a provider, so each can choose
// its own roster. The helpers then read the three places that a cell change writes to.
class AttendanceRegisterTest : public lumora::test::AttendanceDevice {
 protected:
  // The ids are padded to two digits, s01, s02 and so on, and serve as roll numbers too, so up to
  // 99 students the order of text is also the order of counting.
  static ClassRoster roster(int count) {
    ClassRoster made;
    for (int i = 1; i <= count; ++i) {
      const QString id = QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0'));
      made.students << Student{.id = id, .name = "Student " + id, .className = "Class_8", .rollNumber = id};
    }
    return made;
  }
  // The notifier gets a plain pointer to the fixture's container and does not own it, so it has to
  // be gone before the container is.
  std::unique_ptr<AttendanceRegisterNotifier> make(const ClassRoster& students) {
    return std::make_unique<AttendanceRegisterNotifier>(container.get(), "s1", "Class_8", students);
  }
  // A day that was never written gives an invalid variant. The tests use this to tell an untouched
  // day from one that holds an empty map.
  QVariant dayMap(int day, int month = 3) {
    return settings().get(
        AttendanceKeys::dayMapKey("s1", "Class_8", AttendanceKeys::dayTextOf(2025, month, day)));
  }
  // Each audit document becomes its action and its metadata, with the entityId added to the same
  // map for easy checks. Metadata that is no map gives a row with the entityId alone. The rows
  // come as the query returns them, not in the order of the taps.
  QList<std::pair<QString, cloud::Map>> audits() {
    QList<std::pair<QString, cloud::Map>> out;
    const auto snap = await(cloudApp->serverFirestore().collection("audit_logs").get());
    for (const auto& d : snap.docs()) {
      const cloud::Value meta = d.data().value("metadata");
      cloud::Map row = meta.isMap() ? meta.toMap() : cloud::Map{};
      row.insert("entityId", d.data().value("entityId"));
      out << std::pair{d.data().value("action").toString(), row};
    }
    return out;
  }
};

TEST_F(AttendanceRegisterTest, OnlyTodayAndEarlierDaysTakeTaps) {
  signInTeacher();
  auto reg = make(roster(1));
  EXPECT_EQ(reg->state().month, kit::LocalDateTime(2025, 3, 1));
  EXPECT_EQ(reg->state().daysInMonth(), 31);
  // Today is the fifth, so days 1 to 5 take taps and 6 to 31 do not.
  for (int d = 1; d <= 31; ++d) EXPECT_EQ(reg->isMarkable(d), d <= 5) << d;

  // A tap on tomorrow is dropped without an error: neither the state nor the store may change.
  await(reg->cycleCell(reg->state().students[0], 6));
  EXPECT_TRUE(reg->state().marks.empty());
  EXPECT_FALSE(dayMap(6).isValid());
  // Marking a whole column follows the same rule as a single tap.
  await(reg->markColumnAll(31, S::present));
  EXPECT_TRUE(reg->state().marks.empty());

  // Only the year and month of the given date count; the 17th does not limit which days can be
  // marked.
  reg->setMonth(kit::LocalDateTime(2025, 2, 17));
  EXPECT_EQ(reg->state().daysInMonth(), 28);
  for (int d = 1; d <= 28; ++d) EXPECT_TRUE(reg->isMarkable(d)) << d;
  reg->setMonth(kit::LocalDateTime(2025, 4, 1));
  for (int d = 1; d <= 30; ++d) EXPECT_FALSE(reg->isMarkable(d)) << d;
  reg->setMonth(kit::LocalDateTime(2024, 2, 1));
  EXPECT_EQ(reg->state().daysInMonth(), 29);
}

TEST_F(AttendanceRegisterTest, TapsRunTheCycleAndEachWritesTheDayMapOneQueueEntryAndOneAuditRecord) {
  signInTeacher();
  ClassRoster students = roster(20);
  // The daily screen's day: twenty students, one late.
  QList<DailyAttendanceState::Mark> daily;
  for (const Student& s : students.students) daily.append({s.id, s.id == "s07" ? S::late : S::present});
  // The day map has to be stored before the notifier is made, since the check right after the
  // construction expects to find the mark of s07 in the month.
  settings().put(AttendanceKeys::dayMapKey("s1", "Class_8", "2025-03-04"),
                 AttendanceDayMapRead::encode(daily));
  auto reg = make(students);
  EXPECT_EQ(reg->state().markOf("s07", 4), S::late);

  // Index 6 is s07, whose late is no step of the cycle, so this tap turns it to present.
  await(reg->cycleCell(students.students[6], 4));
  EXPECT_EQ(reg->state().markOf("s07", 4), S::present);
  const AttendanceDayMapRead stored = AttendanceDayMapRead::of(dayMap(4));
  ASSERT_TRUE(stored.complete);
  EXPECT_EQ(stored.marks.size(), 20);
  // The expected map differs from the daily screen's in this one entry. The other nineteen and
  // their order must survive the rewrite.
  daily[6].second = S::present;
  EXPECT_EQ(stored.marks, daily);

  const Student first = students.students[0];
  // The cell starts empty, so five taps run through the whole cycle and the sixth begins it again
  // with present.
  const QList<S> expected{S::present, S::absent, S::leave, S::halfDay, S::medical, S::present};
  for (S status : expected) {
    clock.clock.advance(std::chrono::seconds(1));  // equal entries of one moment are one entry
    await(reg->cycleCell(first, 3));
    EXPECT_EQ(reg->state().markOf(first.id, 3), status);
    // Nothing was stored for day 3, so the tap creates a map with the tapped student alone. The
    // other nineteen are not filled in as present.
    EXPECT_EQ(dayMap(3).toString(), QStringLiteral("{\"s01\":%1}").arg(attendanceStatusIndex(status)));
  }
  ASSERT_TRUE(lumora::test::settleBackgroundWork());

  const std::vector<SyncQueueEntry> queue = await(read(syncQueueServiceProvider).dueForRetry("s1"));
  // One entry for the tap on day 4 and six for those on day 3.
  EXPECT_EQ(queue.size(), 7u);
  const QList<std::pair<QString, cloud::Map>> trail = audits();
  ASSERT_EQ(trail.size(), 7);
  QStringList statuses;
  for (const auto& [action, meta] : trail) {
    EXPECT_EQ(action, "attendance_register_mark");
    // This passes over the record of the tap on s07, leaving the six of s01.
    if (meta.value("day").toInt() != 3) continue;
    EXPECT_EQ(meta.value("entityId").toString(), "s1_Class_8_2025-03-03");
    EXPECT_EQ(meta.value("studentId").toString(), "s01");
    EXPECT_EQ(meta.value("studentName").toString(), "Student s01");
    statuses << meta.value("status").toString();
  }
  // The audit records have no promised order, so the statuses are sorted before the comparison.
  // Present appears twice because the cycle came round.
  statuses.sort();
  EXPECT_EQ(statuses, (QStringList{"absent", "halfDay", "leave", "medical", "present", "present"}));
}

// A tap asks the sync service for its own run, which later taps join while it goes: thirty taps send
// what is due in one run, not in thirty overlapping ones.
TEST_F(AttendanceRegisterTest, TapsWhileASyncRunGoesStartNoOtherRun) {
  signInTeacher();
  network->holdAt = 1;  // the first run waits at its network check
  auto reg = make(roster(1));
  // All the taps are awaited while the sync run is stuck at the gate, so a tap cannot be waiting
  // for the run to end.
  for (int i = 0; i < 30; ++i) await(reg->cycleCell(reg->state().students[0], 5));
  ASSERT_TRUE(lumora::test::spinUntil([&] { return network->calls == 1; }));
  // Events still pending get their turn here, so that a second run started by one of the taps
  // would show in the count below.
  lumora::test::drainEvents();
  FirestoreSyncService& sync = read(firestoreSyncServiceProvider);
  EXPECT_EQ(network->calls, 1);
  EXPECT_TRUE(sync.backgroundRunGoing());
  network->gate.complete({});
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !sync.backgroundRunGoing(); }));
  // The count is still one after the held run has ended, so no run was lined up behind it.
  EXPECT_EQ(network->calls, 1);
}

TEST_F(AttendanceRegisterTest, AQueuedCellCarriesOneRecordWithoutANote) {
  signInTeacher();
  auto reg = make(roster(2));
  await(reg->cycleCell(reg->state().students[1], 2));
  const std::vector<SyncQueueEntry> queue = await(read(syncQueueServiceProvider).dueForRetry("s1"));
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue[0].entityId, "2025-03-02");
  const kit::OrderedMap payload = await(read(syncQueueServiceProvider).decryptedPayload(queue[0]));
  EXPECT_EQ(payload.keys(), (QStringList{"date", "className", "records", "updatedAt"}));
  const QVariantList records = payload.value("records").toList();
  ASSERT_EQ(records.size(), 1);
  // The type is checked first because value() on a variant of another type gives an empty map, and
  // the checks below would then fail without showing why.
  ASSERT_EQ(records[0].metaType(), QMetaType::fromType<kit::OrderedMap>());
  const kit::OrderedMap record = records[0].value<kit::OrderedMap>();
  EXPECT_EQ(record.keys(),
            (QStringList{"studentId", "studentName", "className", "date", "status", "markedAt"}));
  EXPECT_EQ(record.value("studentId").toString(), "s02");
  // A register record carries midnight of the tapped day and not the time of the tap, as the day
  // may lie in the past.
  EXPECT_EQ(record.value("date").toString(), "2025-03-02T00:00:00.000");
  EXPECT_EQ(record.value("status").toLongLong(), 0);
  EXPECT_FALSE(record.contains("note"));
}

TEST_F(AttendanceRegisterTest, TheMonthReadsWhatItCanOfEachDayMap) {
  const auto put = [&](int day, const QVariant& value) {
    settings().put(AttendanceKeys::dayMapKey("s1", "Class_8", AttendanceKeys::dayTextOf(2025, 2, day)),
                   value);
  };
  put(1, R"({"s01":0,"s02":1})");
  put(2, R"({"s01":3,"s02":9,"s03":0})");  // stops at the bad value
  put(3, "[1,2]");
  put(4, "not json");
  put(5, 7);
  // Day 1 gives both of its marks. Day 2 gives only s01, because 9 is no status and s03 comes
  // after it. The list, the broken text and the number add nothing, and they do not keep the other
  // days from being read.
  const AttendanceMonthMarks marks = monthlyAttendanceFor("s1", "Class_8", 2025, 2);
  EXPECT_EQ(marks,
            (AttendanceMonthMarks{{"s01", {{1, S::present}, {2, S::leave}}}, {"s02", {{1, S::absent}}}}));

  // A cell change keeps the other entries of a partly bad map, and leaves a map that is no object alone.
  signInTeacher();
  auto reg = make(roster(3));
  reg->setMonth(kit::LocalDateTime(2025, 2, 1));
  // The month did not get as far as s03 on this day, so its cell counts as empty and the tap makes
  // it present, the 0 already stored. The point is that the unreadable 9 of s02 is still there
  // afterwards.
  await(reg->cycleCell(reg->state().students[2], 2));
  EXPECT_EQ(settings().get(AttendanceKeys::dayMapKey("s1", "Class_8", "2025-02-02")).toString(),
            R"({"s01":3,"s02":9,"s03":0})");
  await(reg->cycleCell(reg->state().students[0], 3));
  EXPECT_EQ(settings().get(AttendanceKeys::dayMapKey("s1", "Class_8", "2025-02-03")).toString(), "[1,2]");
  // The mark shows on the screen's state although the stored list was left as it was.
  EXPECT_EQ(reg->state().markOf("s01", 3), S::present);
}

TEST_F(AttendanceRegisterTest, SampleStudentsAreNeverMarked) {
  signInTeacher();
  auto reg = make(demoRoster("Class_8"));
  // Days 1 and 5 would both take taps on this date, so it is the sample roster alone that stops
  // the two calls.
  await(reg->cycleCell(reg->state().students[0], 1));
  await(reg->markColumnAll(5, S::present));
  EXPECT_TRUE(reg->state().marks.empty());
  EXPECT_FALSE(dayMap(1).isValid());
  EXPECT_FALSE(dayMap(5).isValid());
  EXPECT_TRUE(await(read(syncQueueServiceProvider).dueForRetry("s1")).empty());
}

TEST_F(AttendanceRegisterTest, TalliesCountPresentAndLateAndRoundHalvesAwayFromZero) {
  struct Case {
    std::map<int, S> days;
    int p, a, l;
    std::optional<int> percent;
  };
  // Late counts as present, while medical and half day go with leave. The percentage is present
  // over all marked days: three of four give 75, two of three 67. In the long case 1 of 8 is 12.5
  // and becomes 13. Without any marked day there is no percentage, which is not the same as 0.
  const std::vector<Case> cases{
      {{{1, S::present}, {2, S::late}, {3, S::present}, {4, S::absent}}, 3, 1, 0, 75},
      {{{1, S::present}, {2, S::late}, {3, S::medical}}, 2, 0, 1, 67},
      {{{1, S::present}, {2, S::absent}, {3, S::halfDay}}, 1, 1, 1, 33},
      {{{1, S::present}, {2, S::absent}}, 1, 1, 0, 50},
      {{{1, S::present},
        {2, S::absent},
        {3, S::absent},
        {4, S::absent},
        {5, S::absent},
        {6, S::absent},
        {7, S::absent},
        {8, S::leave}},
       1,
       6,
       1,
       13},  // 12.5
      {{}, 0, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const AttendanceTally tally = AttendanceTally::of(&c.days);
    EXPECT_EQ(std::tuple(tally.present, tally.absent, tally.leave, tally.percent),
              std::tuple(c.p, c.a, c.l, c.percent));
  }
  // A student without marks in the month is tallied like an empty month.
  EXPECT_EQ(AttendanceTally::of(AttendanceMonthMarks{}, "nobody").percent, std::nullopt);
}

}  // namespace
