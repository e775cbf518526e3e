// The daily notifier over the real box store, sync queue and embedded cloud: what a submit stores and
// queues, how the day records of several classes live together, what a rebuild keeps, and the rosters.
#include "core/attendance/attendance_keys.h"
#include "core/attendance/attendance_provider.h"
#include "core/attendance/available_classes.h"
#include "core/attendance/class_roster.h"
#include "core/sync/firestore_sync_service.h"
#include "core/sync/sync_queue_service.h"
#include "kit/box_store.h"
#include "kit/json.h"

#include "support/attendance_device.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

using lumora::test::await;
using S = AttendanceStatus;

// The helpers bring the box store's day list and the cloud's day document to the same triples, so
// one expected set can be held against either side. A multiset leaves the order out but still
// counts duplicates, so a record stored twice fails the comparison.
class AttendanceNotifierTest : public lumora::test::AttendanceDevice {
 protected:
  // (className, studentId, status) of every record in a day records list or a cloud day document.
  using Record = std::tuple<QString, QString, qint64>;
  // Text that does not decode, or decodes to something other than a list, gives an empty set
  // instead of an error, so a test has to compare with the records it expects.
  static std::multiset<Record> storedRecords(const QVariant& text) {
    std::multiset<Record> out;
    for (const QVariant& r : kit::decodeJson(text.toString()).value_or(QVariant()).toList()) {
      const QVariantMap m = r.toMap();
      out.emplace(m.value("className").toString(), m.value("studentId").toString(),
                  m.value("status").toLongLong());
    }
    return out;
  }
  // Reads the day document of school s1 from the embedded cloud itself, past the notifier and the
  // box store. The fallback of -1 lies outside the status indexes 0 to 5, so a record without a
  // status cannot pass for present (0).
  std::multiset<Record> cloudRecords(const QString& day = "2025-03-05") {
    std::multiset<Record> out;
    const cloud::DocumentSnapshot doc =
        await(cloudApp->serverFirestore().doc("schools/s1/attendance/" + day).get());
    for (const cloud::Value& r : doc.data().value("records").toArray()) {
      out.emplace(r.toMap().value("className").toString(), r.toMap().value("studentId").toString(),
                  r.toMap().value("status").toInt(-1));
    }
    return out;
  }
  // Without an argument this reads the queue of the fixture's own container. Passing another
  // container reads that machine's queue instead, which is how the two-client test tells them
  // apart.
  std::vector<SyncQueueEntry> queued(kit::ProviderContainer* on = nullptr) {
    return await((on ? *on : *container).read(syncQueueServiceProvider).dueForRetry("s1"));
  }
  // Writes the roster under the key the app itself reads, so a notifier built afterwards has its
  // students without waiting for the cloud. The students are stored in the order given, not sorted
  // here.
  void cacheRoster(const QString& school, const QString& className, const QList<Student>& students) {
    QVariantList list;
    for (const Student& s : students) list << QVariant::fromValue(s.toJson());
    settings().put(AttendanceKeys::rosterKey(school, className), kit::encodeJson(list));
  }
  static Student student(const QString& id, const QString& name, const QString& roll) {
    return Student{.id = id, .name = name, .className = "Class_8", .rollNumber = roll};
  }
  // The prefix takes in both the day maps of single classes and the day's records list, but not
  // the cached rosters, whose keys start with "students_". The result is a list of its own, so a
  // caller can remove keys from the store while looping over it.
  QStringList attendanceKeys() {
    QStringList keys;
    for (const QString& key : settings().keys())
      if (key.startsWith("attendance_")) keys << key;
    return keys;
  }
};

TEST_F(AttendanceNotifierTest, ASubmitStoresTheDayQueuesItAndKeepsTheOtherClassesOfTheDay) {
  storeCloudStudent("s02", "Priya Verma", "02");
  storeCloudStudent("s01", "Aarav Sharma", "01");
  storeCloudStudent("c1", "Kavya Mishra", "01", "Class_9");
  signInTeacher();
  attendance();
  ASSERT_TRUE(rosterLoaded());
  EXPECT_FALSE(attendance().isDemo());
  // The cloud got s02 before s01, yet the marks come in order of roll number, and every student of
  // a fresh day starts as present.
  EXPECT_EQ(attendance().state().statusMap,
            (QList<DailyAttendanceState::Mark>{{"s01", S::present}, {"s02", S::present}}));
  EXPECT_TRUE(settings().contains("students_s1_Class_8"));

  ASSERT_TRUE(attendance().markStudent("s02", S::absent));
  EXPECT_EQ(submit(), std::nullopt);
  EXPECT_TRUE(attendance().state().isSubmitted);
  // The day map holds status indexes by student id: present is 0 and absent is 1.
  EXPECT_EQ(settings().get("attendance_s1_Class_8_2025-03-05").toString(), R"({"s01":0,"s02":1})");
  const QVariant records = settings().get("attendance_records_s1_2025-03-05");
  // Decoding into ordered objects is what makes this check possible: a plain QVariantMap sorts its
  // keys and would hide the order they were stored in. Entry 1 is the record of s02.
  EXPECT_EQ(kit::decodeJson(records.toString(), kit::JsonObjects::Ordered)
                ->toList()
                .at(1)
                .value<kit::OrderedMap>()
                .keys(),
            (QStringList{"studentId", "studentName", "className", "date", "status", "markedAt", "note"}));
  EXPECT_TRUE(records.toString().contains(R"("studentName":"Priya Verma")"));
  // The date inside a record carries the time down to the millisecond, while the keys of the store
  // hold the day alone.
  EXPECT_TRUE(records.toString().contains(R"("date":"2025-03-05T09:41:07.123")"));

  const std::vector<SyncQueueEntry> entries = queued();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].entityId, "2025-03-05");
  EXPECT_EQ(entries[0].entityType, SyncEntityType::attendance);
  EXPECT_EQ(entries[0].operation, SyncOperation::update);
  const kit::OrderedMap payload = await(read(syncQueueServiceProvider).decryptedPayload(entries[0]));
  // A queue entry is named by the day but carries only the class that was submitted, here two
  // records of Class_8. The cloud side therefore has to merge entries of one day, not replace the
  // document.
  EXPECT_EQ(payload.keys(), (QStringList{"date", "className", "records", "updatedAt"}));
  EXPECT_EQ(payload.value("className").toString(), "Class_8");
  EXPECT_EQ(payload.value("records").toList().size(), 2);
  EXPECT_FALSE(payload.contains("method"));

  // Class_9 the same day: its records join the list, Class_8's stay.
  read(selectedAttendanceClassProvider).setState("Class_9");
  attendance();
  ASSERT_TRUE(rosterLoaded("Class_9"));
  EXPECT_EQ(attendance().state().className, "Class_9");
  // Being submitted belongs to a class and a day together: Class_8 has been handed in for this
  // day, yet Class_9 starts open.
  EXPECT_FALSE(attendance().state().isSubmitted);
  EXPECT_EQ(submit(), std::nullopt);
  const std::multiset<Record> both{{"Class_8", "s01", 0}, {"Class_8", "s02", 1}, {"Class_9", "c1", 0}};
  EXPECT_EQ(storedRecords(settings().get("attendance_records_s1_2025-03-05")), both);
  // Submitting Class_9 again replaces only its own entries.
  clock.clock.advance(std::chrono::seconds(1));
  // The index of late is 2, so c1 goes from 0 to 2 in the list below while both entries of Class_8
  // stay as they were.
  attendance().markStudent("c1", S::late);
  EXPECT_EQ(submit(), std::nullopt);
  EXPECT_EQ(storedRecords(settings().get("attendance_records_s1_2025-03-05")),
            (std::multiset<Record>{{"Class_8", "s01", 0}, {"Class_8", "s02", 1}, {"Class_9", "c1", 2}}));
  // One entry for Class_8 and two for Class_9: the second submit of a class adds an entry and does
  // not overwrite the one already waiting.
  EXPECT_EQ(queued().size(), 3u);

  network->connected = true;
  EXPECT_TRUE(await(read(firestoreSyncServiceProvider).syncAll(QStringLiteral("s1"))).success);
  ASSERT_TRUE(lumora::test::settleBackgroundWork());
  // Both entries of Class_9 were sent, first with c1 as 0 and then as 2. The cloud ends with the
  // later status and with one record for c1, so the merge replaces by class and student and does
  // not append.
  EXPECT_EQ(cloudRecords(),
            (std::multiset<Record>{{"Class_8", "s01", 0}, {"Class_8", "s02", 1}, {"Class_9", "c1", 2}}));
  const cloud::DocumentSnapshot day =
      await(cloudApp->serverFirestore().doc("schools/s1/attendance/2025-03-05").get());
  EXPECT_FALSE(day.data().contains("classes"));
  EXPECT_EQ(day.data().value("date").toString(), "2025-03-05");
}

TEST_F(AttendanceNotifierTest, TwoClientsSyncingTheirClassesAtOnceLoseNoRecord) {
  storeCloudStudent("s01", "Aarav Sharma", "01");
  storeCloudStudent("c1", "Kavya Mishra", "01", "Class_9");
  signInTeacher();
  attendance();
  ASSERT_TRUE(rosterLoaded());
  EXPECT_EQ(submit(), std::nullopt);

  // The second machine has a queue of its own and submits Class_9.
  auto other = start({appDatabaseProvider.overrideWithValue(std::make_shared<AppDatabase>(
                          lumora::test::freshDir("attendance-other") + "/tessaro.db")),
                      networkInfoProvider.overrideWithValue(network),
                      cloudReachabilityProvider.overrideWithValue(network)});
  // Both machines sign in to the same school, so their runs write to the same day document in the
  // cloud.
  signInTeacher("s1", other.get());
  other->read(selectedAttendanceClassProvider).setState("Class_9");
  other->read(attendanceProvider);
  ASSERT_TRUE(rosterLoaded("Class_9", other.get()));
  EXPECT_EQ(submit(other.get()), std::nullopt);
  // A count of one shows that the second container really has its own database: with a shared one,
  // the entry of Class_8 would be in this queue as well.
  ASSERT_EQ(queued(other.get()).size(), 1u);
  // Each machine's local copy holds only its own class: here only the queue entries carry them.
  for (const QString& key : attendanceKeys()) settings().remove(key);

  network->connected = true;
  // The delay keeps the cloud calls of both runs open long enough to overlap. With immediate
  // answers one run could be finished before the other had read the document, and the test would
  // prove nothing.
  cloudApp->faults().setDelay(std::chrono::milliseconds(30));
  int done = 0;
  // The service and the counter are parameters and not captures, because a coroutine keeps its
  // parameters in its own frame, while captures live in the lambda object.
  auto runOn = [](FirestoreSyncService* sync, int* finished) -> QCoro::Task<> {
    co_await sync->syncAll(QStringLiteral("s1"));
    ++*finished;
  };
  // Both runs are started before either is waited for, since awaiting the first would put them one
  // after the other.
  kit::detached(runOn(&read(firestoreSyncServiceProvider), &done));
  kit::detached(runOn(&other->read(firestoreSyncServiceProvider), &done));
  ASSERT_TRUE(lumora::test::spinUntil(
      [&] {
        // The test clock moves only when told to, so each check pushes it on for whatever waits by
        // that clock.
        clock.clock.advance(std::chrono::milliseconds(10));
        return done == 2;
      },
      20000));
  cloudApp->faults().setDelay(std::chrono::milliseconds(0));
  // If one run had written the day back without the other's change, a class would be missing here.
  // Both must be present, once each.
  EXPECT_EQ(cloudRecords(), (std::multiset<Record>{{"Class_8", "s01", 0}, {"Class_9", "c1", 0}}));
  // The second container goes first, so that work it leaves behind can still settle before the
  // test ends.
  other.reset();
  EXPECT_TRUE(lumora::test::settleBackgroundWork());
}

TEST_F(AttendanceNotifierTest, MarksNotYetSubmittedSurviveTheCloudRosterArriving) {
  // The cache knows two students and the cloud three, so the arriving roster differs from the
  // cached one and has to be merged with marks already made.
  cacheRoster("s1", "Class_8", {student("s01", "Aarav Sharma", "01"), student("s02", "Priya Verma", "02")});
  storeCloudStudent("s01", "Aarav Sharma", "01");
  storeCloudStudent("s02", "Priya Verma", "02");
  storeCloudStudent("s03", "Rohan Gupta", "03");
  signInTeacher();
  // While the cloud is held back the notifier can only work from the cached roster, which makes
  // sure that both marks are set before s03 is known.
  holdCloud();
  EXPECT_FALSE(attendance().isDemo());
  attendance().markStudent("s01", S::absent);
  attendance().markStudent("s02", S::absent);
  EXPECT_EQ(attendance().state().total(), 2);
  ASSERT_TRUE(releaseCloud());
  // The notifier is fetched again, not kept from before the release, as the new roster may have
  // put another one in its place.
  AttendanceNotifier& rebuilt = attendance();
  // The student the cloud added comes in present, since no day was stored yet.
  EXPECT_EQ(rebuilt.state().statusMap,
            (QList<DailyAttendanceState::Mark>{{"s01", S::absent}, {"s02", S::absent}, {"s03", S::present}}));
  EXPECT_FALSE(rebuilt.state().isSubmitted);
  // Marks live in the notifier's state alone until a submit. Carrying them over to the larger
  // roster must not write them to the store.
  EXPECT_TRUE(attendanceKeys().isEmpty());

  // Another class, and back: a new notifier loads what is stored (nothing), everyone present.
  read(selectedAttendanceClassProvider).setState("Class_9");
  // This read is needed between the two switches: it puts a notifier of Class_9 in place of the
  // marked one. The next one for Class_8 then has no marks of its own class and day to take over,
  // so the two absences are gone.
  attendance();
  read(selectedAttendanceClassProvider).setState("Class_8");
  EXPECT_EQ(attendance().state().absentCount(), 0);
}

// No student is stored in the cloud for this school, which is what brings up the samples. Marking,
// marking all and submitting must each leave the state, the store and the queue as they were.
TEST_F(AttendanceNotifierTest, TheDemoRosterOnlyShows) {
  signInTeacher();
  attendance();
  ASSERT_TRUE(rosterLoaded());
  AttendanceNotifier& demo = attendance();
  ASSERT_TRUE(demo.isDemo());
  EXPECT_EQ(demo.roster().students.size(), 12);
  EXPECT_EQ(demo.state().total(), 0) << "readers of the day count no sample student";
  EXPECT_FALSE(demo.markStudent("s01", S::absent));
  demo.markAllPresent();
  // A submit returns nothing on success and a message on failure, so having a value here means
  // that it was refused.
  EXPECT_TRUE(submit().has_value());
  EXPECT_FALSE(attendance().state().isSubmitted);
  EXPECT_EQ(attendance().state().absentCount(), 0);
  EXPECT_TRUE(attendanceKeys().isEmpty());
  // The samples are not written to the roster cache either, so they do not turn into stored
  // students of the school.
  EXPECT_FALSE(settings().contains("students_s1_Class_8"));
  EXPECT_TRUE(queued().empty());
}

// Samples depend on the whole school and not on the chosen class: one student in Class_9 is enough
// for Class_8 to show an empty roster and no samples.
TEST_F(AttendanceNotifierTest, ASchoolWithARosterOfItsOwnNeverShowsTheSamples) {
  storeCloudStudent("c1", "Kiran Rao", "01", "Class_9");
  signInTeacher();
  attendance();
  ASSERT_TRUE(rosterLoaded());
  AttendanceNotifier& empty = attendance();
  EXPECT_FALSE(empty.isDemo());
  EXPECT_TRUE(empty.roster().students.isEmpty()) << "Class_8 of this school has no student yet";
  EXPECT_FALSE(read(studentListProvider).isDemo);

  read(selectedAttendanceClassProvider).setState("Class_9");
  attendance();
  ASSERT_TRUE(rosterLoaded("Class_9"));
  ASSERT_EQ(attendance().roster().students.size(), 1);
  EXPECT_EQ(attendance().roster().students.front().name, "Kiran Rao");
}

TEST_F(AttendanceNotifierTest, TheStoredDayMapLoadsWhenItReadsCompletely) {
  // Nobody signed in: the keys are those of "school_001".
  cacheRoster("school_001", "Class_8",
              {student("s02", "Priya Verma", "02"), student("s01", "Aarav Sharma", "01")});
  // The cached roster lists s02 first, but the marks made from it follow the roll numbers.
  const QList<DailyAttendanceState::Mark> everyonePresent{{"s01", S::present}, {"s02", S::present}};
  struct Case {
    const char* stored;
    QList<DailyAttendanceState::Mark> loaded;
  };
  // A stored map counts as a whole or not at all. In the third case the valid absence of s01 is
  // dropped too, because the text "absent" is no index. The last case is complete, so it is taken
  // as it stands: s01 is missing from it, and x9 stays although no roster student has that id.
  const Case cases[] = {
      {"[1,2]", everyonePresent},
      {R"({"s01":7})", everyonePresent},
      {R"({"s01":1,"s02":"absent"})", everyonePresent},
      {R"({"s02":2,"x9":5})", {{"s02", S::late}, {"x9", S::medical}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Each case overwrites the same key, so the map of the last case is the one that the checks
    // after the loop work on.
    settings().put("attendance_school_001_Class_8_2025-03-05", QString::fromUtf8(c.stored));
    // By way of another class: a new notifier of the same day would start from the marks it replaces.
    read(selectedAttendanceClassProvider).setState("Class_9");
    attendance();
    read(selectedAttendanceClassProvider).setState("Class_8");
    EXPECT_EQ(attendance().state().statusMap, c.loaded);
  }
  // A stored map lacking a roster student neither counts them nor adds them on "All Present".
  attendance().markAllPresent();
  EXPECT_EQ(attendance().state().statusMap,
            (QList<DailyAttendanceState::Mark>{{"s02", S::present}, {"x9", S::present}}));
  EXPECT_EQ(submit(), std::nullopt);
  EXPECT_EQ(settings().get("attendance_school_001_Class_8_2025-03-05").toString(), R"({"s02":0,"x9":0})");
  // An id off the roster is submitted under its id as the name.
  EXPECT_TRUE(settings()
                  .get("attendance_records_school_001_2025-03-05")
                  .toString()
                  .contains(R"("studentId":"x9","studentName":"x9")"));
}

TEST_F(AttendanceNotifierTest, AFailedStoreLeavesTheDayUnsubmitted) {
  cacheRoster("school_001", "Class_8", {student("s01", "Aarav Sharma", "01")});
  AttendanceNotifier& notifier = attendance();
  // Closing every box makes the write in the submit fail. The notifier is fetched before this,
  // while its roster can still be read.
  kit::BoxStore::instance().closeAll();
  const std::optional<QString> failure = await(notifier.submitAttendance());
  ASSERT_TRUE(failure.has_value());
  // Only the start of the message is compared, since the cause of the failure follows the colon.
  EXPECT_TRUE(failure->startsWith("उपस्थिति सहेजी नहीं जा सकी: ")) << failure->toStdString();
  EXPECT_FALSE(notifier.state().isSubmitted);
  BoxesFixture::SetUp();  // the device closes an open store at its end
}

// Class names are cut out of the store's keys and joined with Class_1 to Class_12. Class_10A is
// known only from its roster cache, the key of the records list adds no class, and Class_99
// belongs to another school.
TEST_F(AttendanceNotifierTest, ClassesComeFromRosterCachesDayMapsAndOneToTwelve) {
  settings().put("students_s1_Class_8", "[]");
  settings().put("students_s1_Class_10A", "[]");
  settings().put("attendance_s1_Class_9_2025-03-05", "{}");
  settings().put("attendance_records_s1_2025-03-05", "[]");
  settings().put("students_s2_Class_99", "[]");
  // The order is that of text, not of numbers, so Class_10 to Class_12 come before Class_2.
  // Class_8 and Class_9 are both stored and standard, and appear once.
  EXPECT_EQ(availableClasses("s1"),
            (QStringList{"Class_1", "Class_10", "Class_10A", "Class_11", "Class_12", "Class_2", "Class_3",
                         "Class_4", "Class_5", "Class_6", "Class_7", "Class_8", "Class_9"}));
}

}  // namespace

namespace {

TEST_F(AttendanceNotifierTest, ADoubleSubmitMakesOneQueueEntry) {
  storeCloudStudent("s01", "Aarav Sharma", "01");
  signInTeacher();
  attendance();
  ASSERT_TRUE(rosterLoaded());
  AttendanceNotifier& notifier = attendance();
  // Two taps a moment apart: the second comes while the first is being queued, a third after it with
  // nothing changed. Each would carry its own time, so the queue would not take it for the same entry.
  QCoro::Task<std::optional<QString>> first = notifier.submitAttendance();
  // A QCoro task starts running as soon as it is called, so the first submit is already under way
  // when the clock moves and the second begins.
  clock.clock.advance(std::chrono::milliseconds(150));
  QCoro::Task<std::optional<QString>> second = notifier.submitAttendance();
  EXPECT_EQ(await(std::move(first)), std::nullopt);
  // The second submit reports success although it queues nothing, so a double tap shows the user
  // no error.
  EXPECT_EQ(await(std::move(second)), std::nullopt);
  clock.clock.advance(std::chrono::milliseconds(150));
  EXPECT_EQ(submit(), std::nullopt);
  EXPECT_EQ(queued().size(), 1u);
  // A change submitted again is queued again.
  ASSERT_TRUE(notifier.markStudent("s01", S::late));
  // The time moves on as between the earlier submits. It is the changed mark that earns this
  // submit an entry, as the third tap had a new time too and got none.
  clock.clock.advance(std::chrono::milliseconds(150));
  EXPECT_EQ(submit(), std::nullopt);
  EXPECT_EQ(queued().size(), 2u);
}

}  // namespace
