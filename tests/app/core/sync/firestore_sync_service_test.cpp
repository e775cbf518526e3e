/*
 * Drives the sync service end to end against the test device's cloud. A test queues entries in a
 * local SQLite database, calls run(), then checks both sides: the cloud documents, and the
 * entries' status, error and events in the sync_queue and sync_event_log tables. The fixture owns
 * the database and a fake network, and hands the same objects to the services through provider
 * overrides, so a test can change a row or drop the connection under a live service. Tests about
 * retry delays, time limits or the clean-up interval put a fake clock in place before they queue
 * anything, and move time by hand.
 */
#include "cloud/cloud_app.h"
#include "cloud/embedded/embedded_identity.h"
#include "cloud/firestore.h"
#include "core/database/sqlite/app_database.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/network/network_info.h"
#include "core/offline/dao/student_local_dao.h"
#include "core/sync/firestore_sync_service.h"
#include "core/sync/offline_settings_service.h"
#include "core/sync/sync_queue_service.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "support/app_test_device.h"
#include "support/fake_network_info.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <optional>
#include <set>
#include <tuple>

namespace {

using lumora::test::await;
using lumora::test::settleBackgroundWork;

class FirestoreSyncServiceTest : public lumora::test::AppTestDevice {
 protected:
  // The base has to be set up before actAs can work on it. The language is process-wide state and
  // most results are compared with English text, so it is reset here in case an earlier test
  // stopped while Hindi was on.
  void SetUp() override {
    AppTestDevice::SetUp();
    AppLocale::setHindi(false);
    // The device syncs the records of several schools here: an office that reaches them all.
    actAs("superAdmin", "hq", "sync-office@school.in");
  }
  // Both overrides hand out the fixture's own shared objects, which is why setting
  // m_network->connected or running SQL through db() takes effect on services that already exist.
  // The reachability flag is read only while this list is built, so changing it later has no
  // effect on the list.
  std::vector<kit::Override> extraOverrides() override {
    std::vector<kit::Override> overrides{appDatabaseProvider.overrideWithValue(m_holder),
                                         networkInfoProvider.overrideWithValue(m_network)};
    // Unless a test keeps the embedded cloud's own answer, the cloud stands for a project reached over
    // the internet: the probe's answer is the cloud's.
    if (!m_embeddedReachability) overrides.push_back(cloudReachabilityProvider.overrideWithValue(m_network));
    return overrides;
  }

  FirestoreSyncService& sync() { return read(firestoreSyncServiceProvider); }
  SyncQueueService& queue() { return read(syncQueueServiceProvider); }
  OfflineSettingsService& offline() { return read(offlineSettingsServiceProvider); }
  // This is the same database the services write to. SQL run here changes what the next sync run
  // finds, which several tests use to damage, age or retire an entry without going through the
  // queue's own methods.
  kit::sql::Database& db() { return *await(m_holder->database()); }
  cloud::Firestore& cloudDb() { return cloudApp->serverFirestore(); }
  cloud::DocumentSnapshot doc(const QString& path) { return await(cloudDb().doc(path).get()); }

  // Runs one sync to its end, background work included, so that the caller can check rows and
  // settings at once. It blocks until the result is there; a test that has to move a fake clock
  // during the run must start syncAll itself instead.
  SyncResult run(std::optional<QString> school = QStringLiteral("s1"),
                 std::optional<QString> user = std::nullopt) {
    const SyncResult result = await(sync().syncAll(school, user));
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so cannot be used
    // in a function that returns one.
    EXPECT_TRUE(settleBackgroundWork());  // the clean-up check
    return result;
  }

  // Queues one entry under a school and returns the id of its queue row, which is not the entity
  // id: row() needs the returned one. The operation defaults to update, so tests of creates and
  // deletes have to name it.
  QString enqueue(const QString& entityId, SyncEntityType type, const kit::OrderedMap& payload,
                  const QString& school = QStringLiteral("s1"), SyncOperation op = SyncOperation::update) {
    const QString id = await(queue().enqueue(entityId, type, op, payload, school));
    EXPECT_FALSE(id.isEmpty());
    return id;
  }

  struct Row {
    QString status;
    int retries = 0;
    QString lastError;
  };
  // An unknown entry gives an empty Row, so a comparison of its status fails the test instead of
  // reading past the end of the result. A NULL error reads as empty text.
  Row row(const QString& entryId) {
    const auto rows = db().rows("SELECT status, retry_count, last_error FROM sync_queue WHERE id = ?",
                                QVariantList{entryId});
    if (rows.empty()) return {};
    return {rows[0][0].toString(), rows[0][1].toInt(), rows[0][2].toString()};
  }

  // (entity type, event, school) of every logged event of queue entries, in order.
  std::vector<std::tuple<QString, QString, QString>> entryEvents() {
    std::vector<std::tuple<QString, QString, QString>> out;
    // The order by rowid gives the events as they were inserted, which the tests rely on when they
    // compare the whole list or look only at its first or last event.
    for (const QVariantList& r : db().rows("SELECT entity_type, event_type, school_id FROM sync_event_log "
                                           "WHERE entity_type NOT LIKE 'legacy_%' ORDER BY rowid")) {
      out.emplace_back(r[0].toString(), r[1].toString(), r[2].toString());
    }
    return out;
  }

  // The day is always 2024-05-01, so entries built by separate calls meet in one day document. All
  // students of a call share the class and the status; only updatedAt tells which of two entries
  // is the newer.
  static kit::OrderedMap attendance(const QString& className, const QStringList& students, int status,
                                    const QString& updatedAt) {
    QVariantList records;
    for (const QString& s : students) {
      records << QVariant::fromValue(
          kit::OrderedMap{{"studentId", s}, {"className", className}, {"status", status}});
    }
    return kit::OrderedMap{
        {"date", "2024-05-01"}, {"className", className}, {"records", records}, {"updatedAt", updatedAt}};
  }

  // gtest builds a new fixture object for each test, so every test opens its own database file and
  // starts with none of the entries another test queued.
  std::shared_ptr<AppDatabase> m_holder =
      std::make_shared<AppDatabase>(lumora::test::freshDir("firestore-sync") + "/tessaro.db");
  std::shared_ptr<lumora::test::FakeNetworkInfo> m_network =
      std::make_shared<lumora::test::FakeNetworkInfo>(true);
  // False by default: the fake network then answers the reachability probe too, and setting
  // m_network->connected to false makes a run skip.
  bool m_embeddedReachability = false;
};

class EmbeddedCloudSyncTest : public FirestoreSyncServiceTest {
 protected:
  // Set in the constructor because gtest calls it before SetUp, and so before the fixture's set-up
  // can ask for the overrides. Setting it in a test body would come after SetUp.
  EmbeddedCloudSyncTest() { m_embeddedReachability = true; }
};

// A school PC without internet keeps its cloud on the machine: queued records reach it all the same.
TEST_F(EmbeddedCloudSyncTest, ARunNeedsNoInternetWhenTheCloudIsTheEmbeddedOne) {
  const kit::OrderedMap payload{
      {"date", "2024-05-01"}, {"className", "Class_8"}, {"records", QVariantList{}}};
  const QString entry = enqueue("x", SyncEntityType::attendance, payload);
  // Only the general network fake goes offline. The reachability probe is not overridden in this
  // fixture, so isOnline() below gives the embedded cloud's own answer.
  m_network->connected = false;

  EXPECT_TRUE(await(sync().isOnline()));
  EXPECT_EQ(run(), (SyncResult{true, "Synced 1 records"}));
  // The document is named by the payload's date and not by the entity id "x".
  EXPECT_TRUE(doc("schools/s1/attendance/2024-05-01").exists());
  EXPECT_EQ(row(entry).status, "synced");
  EXPECT_TRUE(sync().lastSyncTime().has_value());
}

TEST_F(FirestoreSyncServiceTest, AnAttendanceEntryLandsInItsDayDocumentUnlessTheProbeSaysOffline) {
  const kit::OrderedMap payload{
      {"date", "2024-05-01"}, {"className", "Class_8"}, {"records", QVariantList{}}};
  const QString entry = enqueue("x", SyncEntityType::attendance, payload);

  m_network->connected = false;
  const SyncResult skipped = run();
  EXPECT_EQ(skipped, (SyncResult{false, "Offline — sync later"}));
  EXPECT_FALSE(doc("schools/s1/attendance/2024-05-01").exists());
  // A skipped run must not cost the entry an attempt or leave a sync time behind: the entry stays
  // pending, and both the stored setting and the last online time remain unset.
  EXPECT_EQ(row(entry).status, "pending");
  EXPECT_FALSE(settings().contains("last_firestore_sync"));
  EXPECT_EQ(sync().lastSyncTime(), std::nullopt);
  EXPECT_EQ(offline().current().lastOnlineAt, std::nullopt);
  AppLocale::setHindi(true);
  // The entry is still pending, so this run is skipped for the same reason and differs only in the
  // language of its message.
  EXPECT_EQ(run().message, "ऑफ़लाइन — बाद में सिंक");
  AppLocale::setHindi(false);

  m_network->connected = true;
  EXPECT_EQ(run(), (SyncResult{true, "Synced 1 records"}));
  const cloud::DocumentSnapshot stored = doc("schools/s1/attendance/2024-05-01");
  ASSERT_TRUE(stored.exists());
  EXPECT_EQ(stored.data().value("className").toString(), "Class_8");
  // The payload held no syncedAt; the sync adds it, as a timestamp and not as text.
  EXPECT_TRUE(stored.data().value("syncedAt").toTimestamp().has_value());
  EXPECT_FALSE(doc("schools/s1/attendance/x").exists());
  EXPECT_EQ(row(entry).status, "synced");
  using Event = std::tuple<QString, QString, QString>;
  // Just one start and one success: the two skipped runs before this logged nothing for the entry.
  EXPECT_EQ(entryEvents(),
            (std::vector<Event>{{"attendance", "start", "s1"}, {"attendance", "success", "s1"}}));
  // The getter has to agree with the stored setting. The check after it is needed because two
  // unreadable times would also compare equal, as nullopt.
  EXPECT_EQ(sync().lastSyncTime(),
            kit::LocalDateTime::parseLenient(settings().get("last_firestore_sync").toString()));
  EXPECT_TRUE(sync().lastSyncTime().has_value());
  EXPECT_TRUE(offline().current().lastOnlineAt.has_value());

  // Nothing is due any more: the next run sends nothing and says so.
  EXPECT_EQ(run(), (SyncResult{true, "Synced 0 records"}));
  AppLocale::setHindi(true);
  EXPECT_EQ(run().message, "0 रिकॉर्ड सिंक");
}

TEST_F(FirestoreSyncServiceTest, ARunWithoutASchoolWorksOnTheDefaultSchool) {
  // A missing school and an empty one are separate inputs to syncAll, and both must end at
  // school_001.
  for (const std::optional<QString>& none : {std::optional<QString>(), std::optional<QString>("")}) {
    const QString entry =
        enqueue("t1", SyncEntityType::library, kit::OrderedMap{{"book", "Ramayan"}}, "school_001");
    EXPECT_TRUE(run(none).success);
    EXPECT_EQ(row(entry).status, "synced");
    EXPECT_EQ(doc("schools/school_001/library_transactions/t1").data().value("book").toString(), "Ramayan");
    // Both passes use the entity id t1. Without the removal, the second pass could find the first
    // one's document and pass without having written anything.
    await(cloudDb().doc("schools/school_001/library_transactions/t1").remove());
  }
}

TEST_F(FirestoreSyncServiceTest, EachKindGoesToItsOwnCollection) {
  struct Case {
    SyncEntityType type;
    const char* path;
  };
  const Case cases[] = {
      {SyncEntityType::library, "schools/s1/library_transactions/e1"},
      {SyncEntityType::hostelAttendance, "schools/s1/hostel_attendance/e1"},
      {SyncEntityType::marks, "schools/s1/marks/e1"},
      {SyncEntityType::homework, "schools/s1/homework/e1"},
      {SyncEntityType::timetable, "schools/s1/timetable/e1"},
      {SyncEntityType::fee, "schools/s1/fees_local/e1"},
      {SyncEntityType::quiz, "schools/s1/quiz/e1"},
      {SyncEntityType::attendance, "schools/s1/attendance/e1"},  // no "date": the entity id names the day
      {SyncEntityType::school, "schools/e1"},
  };
  // Each entry is queued under s1 with the entity id e1. For most kinds that gives
  // schools/s1/<collection>/e1, but a school record is named by its entity id alone, so it lands
  // at schools/e1 and not at schools/s1.
  for (const Case& c : cases) {
    // A whole number and a real stay apart, nested maps keep their members.
    const kit::OrderedMap payload{{"kind", syncCode(c.type)},
                                  {"count", 4},
                                  {"ratio", 4.0},
                                  {"nested", QVariant::fromValue(kit::OrderedMap{{"b", 1}, {"a", "x"}})},
                                  {"temporaryPassword", "Tmp#1"}};
    const QString entry = enqueue("e1", c.type, payload);
    EXPECT_TRUE(run().success) << c.path;
    EXPECT_EQ(row(entry).status, "synced") << c.path;
    const cloud::DocumentSnapshot stored = doc(c.path);
    ASSERT_TRUE(stored.exists()) << c.path;
    EXPECT_EQ(stored.data().value("kind").toString(), syncCode(c.type));
    // The values are compared as cloud values, so the type counts: 4 must come back as an integer
    // and 4.0 as a real, although they are equal as numbers.
    EXPECT_EQ(stored.data().value("count"), cloud::Value(qint64(4))) << c.path;
    EXPECT_EQ(stored.data().value("ratio"), cloud::Value(4.0)) << c.path;
    // The keys are expected as b, a, in the order the payload gave them and not sorted.
    EXPECT_EQ(stored.data().value("nested").toMap().keys(), (QStringList{"b", "a"})) << c.path;
    EXPECT_TRUE(stored.data().value("syncedAt").toTimestamp().has_value()) << c.path;
    // Only a school's own record loses the password it travelled with.
    EXPECT_EQ(stored.data().contains("temporaryPassword"), c.type != SyncEntityType::school) << c.path;
  }
}

// Ids become parts of a document path, where a slash would start a new segment. An entity id of
// "s1/students/x" on a school entry, for example, would turn schools/<id> into the path of a
// student document. Such entries must fail before a write, with an error that quotes the bad id.
TEST_F(FirestoreSyncServiceTest, AnIdThatIsNotOnePathSegmentFailsTheAttemptAndWritesNothing) {
  struct Case {
    SyncEntityType type;
    QString entityId;
    kit::OrderedMap payload;
    QString school;
    const char* error;
  };
  const std::vector<Case> cases{
      {SyncEntityType::attendance, "x", kit::OrderedMap{{"date", "2024/05/01"}}, "s1",
       "Not a valid attendance day: \"2024/05/01\""},
      {SyncEntityType::attendance, "x", kit::OrderedMap{{"date", 20240501}}, "s1",
       "The \"date\" of attendance/x is not text"},
      {SyncEntityType::marks, "..", kit::OrderedMap{{"m", 1}}, "s1", "Not a valid entity id: \"..\""},
      {SyncEntityType::library, "a/b", kit::OrderedMap{{"m", 1}}, "s1", "Not a valid entity id: \"a/b\""},
      {SyncEntityType::school, "s1/students/x", kit::OrderedMap{{"m", 1}}, "s1",
       "Not a valid school id: \"s1/students/x\""},
  };
  for (const Case& c : cases) {
    const QString entry = enqueue(c.entityId, c.type, c.payload, c.school);
    const SyncResult result = run();
    EXPECT_TRUE(result.success) << c.error;  // a failed entry is no failure of the run
    EXPECT_EQ(row(entry).status, "pending") << c.error;
    EXPECT_EQ(row(entry).lastError, c.error);
    // A failed attempt leaves the entry pending and due again later. Marking it failed takes it
    // out of the queue's way, so the runs for the later cases deal with their own entry only.
    db().exec("UPDATE sync_queue SET status = 'failed' WHERE id = ?", {entry});
  }
  EXPECT_TRUE(await(cloudDb().collectionGroup("attendance").get()).empty());
  EXPECT_TRUE(await(cloudDb().collectionGroup("marks").get()).empty());
  // A collection group covers every collection of that name at any depth, so this would find a
  // student written under any school, such as the one the last case's id points at.
  EXPECT_TRUE(await(cloudDb().collectionGroup("students").get()).empty());
  EXPECT_TRUE(await(cloudDb().collection("schools").get()).empty());
}

TEST_F(FirestoreSyncServiceTest, AChecksumMismatchIsRetriedWithBackOffAndFailsAtTheLimit) {
  // Must exist before the entry is queued: the entry's times and the retry delays are then
  // measured on this clock, which moves only through advance().
  kit::ScopedFakeClock clock;
  ASSERT_EQ(offline().setMaxRetries(3), std::nullopt);
  const QString entry = enqueue("x", SyncEntityType::attendance, kit::OrderedMap{{"date", "2024-05-01"}});
  // Written straight into the table, so the payload stays as it was and only the stored checksum
  // stops matching it. Each attempt therefore fails in the same way.
  db().exec("UPDATE sync_queue SET checksum = ? WHERE id = ?", {QString(64, QLatin1Char('0')), entry});
  const QString error = "Checksum mismatch for attendance/x — local data may be corrupted";
  lumora::test::LogCapture log(AppLogger::instance());

  struct Step {
    int waitSeconds;  // before the run
    const char* status;
    int retries;
  };
  // Due again only after its retry delay (1 s, then 2 s); the third failure is the last.
  const Step steps[] = {
      {0, "pending", 1}, {0, "pending", 1}, {1, "pending", 2}, {1, "pending", 2}, {1, "failed", 3}};
  // Five runs make three attempts. The first fails at 0 s; the second run, at the same moment,
  // finds nothing due. At 1 s the second attempt fails. At 2 s only 1 s of the 2 s delay has
  // passed, so nothing is sent. At 3 s the third attempt fails and reaches the limit of 3.
  for (const Step& s : steps) {
    clock.clock.advance(std::chrono::seconds(s.waitSeconds));
    // The run itself succeeds each time: an entry's failure is recorded on its row and is not
    // reported as a failed run.
    EXPECT_TRUE(run().success);
    EXPECT_EQ(row(entry).status, s.status) << s.retries;
    EXPECT_EQ(row(entry).retries, s.retries);
    EXPECT_EQ(row(entry).lastError, error);
  }
  clock.clock.advance(std::chrono::hours(1));
  run();
  EXPECT_EQ(row(entry).retries, 3);  // a failed entry is never sent again
  using Event = std::tuple<QString, QString, QString>;
  // Three start events for five runs: a run that finds the entry not yet due logs nothing. The
  // last attempt ends in failure where the earlier ones end in retry.
  EXPECT_EQ(entryEvents(), (std::vector<Event>{{"attendance", "start", "s1"},
                                               {"attendance", "retry", "s1"},
                                               {"attendance", "start", "s1"},
                                               {"attendance", "retry", "s1"},
                                               {"attendance", "start", "s1"},
                                               {"attendance", "failure", "s1"}}));
  EXPECT_TRUE(
      log.has(kit::LogLevel::Warning, "[FirestoreSync] attendance/x sync failed (attempt 1): " + error));
  EXPECT_TRUE(
      log.has(kit::LogLevel::Warning, "[FirestoreSync] attendance/x sync failed (attempt 3): " + error));
  EXPECT_TRUE(log.has(kit::LogLevel::Error, "[FirestoreSync] attendance/x exhausted retries"));
  EXPECT_FALSE(doc("schools/s1/attendance/2024-05-01").exists());
}

TEST_F(FirestoreSyncServiceTest, AWriteBeyondItsTimeLimitIsAFailedAttemptThatMayStillLand) {
  kit::ScopedFakeClock clock;
  const QString entry = enqueue("t1", SyncEntityType::library, kit::OrderedMap{{"book", "Ramayan"}});
  // The client holds the write for 35 s, as the REST client holds one it cannot send yet.
  cloudApp->faults().setDelay(std::chrono::seconds(35));
  std::optional<SyncResult> result;
  // The coroutine takes its service and its result slot as parameters and captures nothing.
  // Parameters are copied into the coroutine's frame, while captures live in the lambda object and
  // would be tied to its lifetime.
  auto runInto = [](FirestoreSyncService* s, std::optional<SyncResult>* out) -> QCoro::Task<> {
    *out = co_await s->syncAll(QStringLiteral("s1"), std::nullopt);
  };
  // Started without waiting, because run() would block here and the loop below could not move the
  // clock that the time limit depends on.
  kit::detached(runInto(&sync(), &result));
  // Time moves one second at a time with the events drained in between, so that whatever a timer
  // sets off is handled before the next second. The loop ends as soon as the run has a result, and
  // gives up after 40 steps.
  for (int second = 0; second < 40 && !result; ++second) {
    clock.clock.advance(std::chrono::seconds(1));
    lumora::test::drainEvents();
  }
  ASSERT_TRUE(result.has_value());
  // New calls, such as the reads below, are no longer held back. The write that is already on its
  // way still needs the clock to move on before it lands.
  cloudApp->faults().setDelay(std::chrono::milliseconds(0));
  EXPECT_TRUE(result->success);
  EXPECT_EQ(row(entry).status, "pending");
  // The timeout counts as one failed attempt although the write is not cancelled. The entry can
  // thus be sent again over a document it has already written, so sending must tolerate finding
  // its own earlier result.
  EXPECT_EQ(row(entry).retries, 1);
  EXPECT_EQ(row(entry).lastError, "Writing schools/s1/library_transactions/t1 timed out");
  for (int second = 0; second < 10; ++second) {
    clock.clock.advance(std::chrono::seconds(1));
    lumora::test::drainEvents();
  }
  EXPECT_TRUE(doc("schools/s1/library_transactions/t1").exists());
  EXPECT_TRUE(settleBackgroundWork());
}

TEST_F(FirestoreSyncServiceTest, StudentEntriesLoseTheirLocalKeysAndADeleteWaitsForApproval) {
  StudentProfile profile;
  profile.id = "st-1";
  profile.schoolId = "s1";
  profile.name = "Riya";
  profile.rollNumber = "4";
  StudentLocalDao local(*m_holder);
  // The student needs a local row as well as a queue entry, since a successful send also marks
  // that row as synced, which is checked further down.
  await(local.upsert(profile));
  kit::OrderedMap payload = StudentLocalDao::toLocalJson(profile);
  // Without a status in the payload, the stored document must still end up with "pending".
  payload.remove("status");
  payload.insert("id", "st-1");
  payload.insert("schoolCodePrefix", "SCH");
  // Goes in as ISO text and is expected back as a timestamp. Attendance differs: there updatedAt
  // stays the text it was.
  payload.insert("updatedAt", kit::LocalDateTime::now().toIso8601());
  const QString created = enqueue("st-1", SyncEntityType::student, payload, "s1", SyncOperation::create);

  EXPECT_EQ(run(), (SyncResult{true, "Synced 1 records"}));
  EXPECT_EQ(row(created).status, "synced");
  const cloud::DocumentSnapshot stored = doc("schools/s1/students/st-1");
  ASSERT_TRUE(stored.exists());
  EXPECT_FALSE(stored.data().contains("id"));
  EXPECT_FALSE(stored.data().contains("schoolCodePrefix"));
  EXPECT_EQ(stored.data().value("status").toString(), "pending");
  EXPECT_EQ(stored.data().value("name").toString(), "Riya");
  EXPECT_TRUE(stored.data().value("updatedAt").toTimestamp().has_value());
  EXPECT_EQ(db().rows("SELECT sync_status FROM students WHERE id = 'st-1'").at(0).at(0).toString(), "synced");

  // The cloud cannot be reached: a delete still ends awaiting approval, so it never tried.
  const QString removed =
      enqueue("st-1", SyncEntityType::student, kit::OrderedMap{{"id", "st-1"}}, "s1", SyncOperation::delete_);
  cloudApp->faults().setOffline(true);
  // An entry that waits for approval is not an error, so the run succeeds, but it is not counted
  // among the synced records either.
  EXPECT_EQ(run(), (SyncResult{true, "Synced 0 records"}));
  // The cloud has to be reachable again before doc() can read from it.
  cloudApp->faults().setOffline(false);
  EXPECT_EQ(row(removed).status, "needs_approval");
  EXPECT_EQ(row(removed).lastError, "Conflicting values require manual review (see conflict rule)");
  EXPECT_TRUE(doc("schools/s1/students/st-1").exists());
  EXPECT_EQ(std::get<1>(entryEvents().back()), "conflict");
}

TEST_F(FirestoreSyncServiceTest, TheConflictRulesDecideAgainstAnExistingDocument) {
  struct Case {
    SyncEntityType type;
    const char* path;
    cloud::Map remote;
    kit::OrderedMap local;
    const char* status;
    const char* field;
    cloud::Value expected;  // of `field` afterwards
  };
  const QString older = "2024-05-01T09:00:00.000";
  const QString newer = "2024-05-02T09:00:00.000";
  // Case by case: a fee of 450 against 500 needs approval even though the local one is newer.
  // 500.0 equals 500, so that fee goes through and brings its paid field along. A quiz score of 9
  // stands against a newer local 7. Homework without times takes the local b, 3 for 2. Marks of 18
  // stand because the stored document is the newer one.
  const std::vector<Case> cases{
      {SyncEntityType::fee, "schools/s1/fees_local/f1", cloud::Map{{"amount", 500}, {"updatedAt", older}},
       kit::OrderedMap{{"amount", 450}, {"updatedAt", newer}}, "needs_approval", "amount",
       cloud::Value(qint64(500))},
      {SyncEntityType::fee, "schools/s1/fees_local/f1", cloud::Map{{"amount", 500}, {"updatedAt", older}},
       kit::OrderedMap{{"amount", 500.0}, {"updatedAt", newer}, {"paid", true}}, "synced", "paid",
       cloud::Value(true)},
      {SyncEntityType::quiz, "schools/s1/quiz/q1", cloud::Map{{"score", 9}, {"updatedAt", older}},
       kit::OrderedMap{{"score", 7}, {"updatedAt", newer}}, "synced", "score", cloud::Value(qint64(9))},
      {SyncEntityType::homework, "schools/s1/homework/h1", cloud::Map{{"a", 1}, {"b", 2}},
       kit::OrderedMap{{"b", 3}, {"c", 4}}, "synced", "b", cloud::Value(qint64(3))},
      {SyncEntityType::marks, "schools/s1/marks/m1", cloud::Map{{"marks", 18}, {"updatedAt", newer}},
       kit::OrderedMap{{"marks", 12}, {"updatedAt", older}}, "synced", "marks", cloud::Value(qint64(18))},
  };
  for (const Case& c : cases) {
    await(cloudDb().doc(c.path).set(c.remote));
    // Takes the part after the last slash, so schools/s1/fees_local/f1 gives f1, and the queued
    // entry meets the document just stored.
    const QString id = QString(c.path).section('/', -1);
    // One capture per case: the two fee cases share an id, so the warning of the first would
    // otherwise count against the second, which expects none.
    lumora::test::LogCapture log(AppLogger::instance());
    const QString entry = enqueue(id, c.type, c.local);
    EXPECT_TRUE(run().success) << c.path;
    EXPECT_EQ(row(entry).status, c.status) << c.path;
    const cloud::DocumentSnapshot stored = doc(c.path);
    EXPECT_EQ(stored.data().value(c.field), c.expected) << c.path;
    const bool refused = QString(c.status) == "needs_approval";
    // An accepted entry is stamped even where the stored value won, as with the quiz and the
    // marks. Its "synced" status means the conflict was settled, not that the local value was
    // taken. A refused entry leaves the document without a stamp.
    EXPECT_EQ(stored.data().contains("syncedAt"), !refused) << c.path;
    EXPECT_EQ(log.has(kit::LogLevel::Warning, "[SyncConflict] " + syncCode(c.type) + "/" + id +
                                                  " conflict needs approval: fee amount differs"),
              refused)
        << c.path;
    // Both fee cases use f1, so the document left by the first must not remain for the second.
    await(cloudDb().doc(c.path).remove());
  }
}

TEST_F(FirestoreSyncServiceTest, TheClassesOfADayKeepOneRecordEachAndTheNewerWinsForAStudent) {
  kit::ScopedFakeClock clock;
  // The seeded day stands for a class that none of the entries mention. Its record has no status,
  // which the checks below read as -1, the fallback given to toInt.
  await(cloudDb()
            .doc("schools/s1/attendance/2024-05-01")
            .set(cloud::Map{
                {"date", "2024-05-01"},
                {"records", cloud::Array{cloud::Map{{"studentId", "z"}, {"className", "Class_10"}}}}}));
  enqueue("Class_8_2024-05-01", SyncEntityType::attendance,
          attendance("Class_8", {"a", "b"}, 0, "2024-05-01T09:00:00.000"));
  // The fake clock stands still between calls, so these small steps give the three entries
  // different queue times.
  clock.clock.advance(std::chrono::milliseconds(5));
  enqueue("Class_9_2024-05-01", SyncEntityType::attendance,
          attendance("Class_9", {"c"}, 0, "2024-05-01T09:10:00.000"));
  clock.clock.advance(std::chrono::milliseconds(5));
  // The monthly register changes one Class_8 student's day later on.
  enqueue("register_Class_8_2024-05", SyncEntityType::attendance,
          attendance("Class_8", {"b"}, 2, "2024-05-01T15:00:00.000"));

  // Three entries are counted although they all end in one document.
  EXPECT_EQ(run(), (SyncResult{true, "Synced 3 records"}));
  const cloud::DocumentSnapshot stored = doc("schools/s1/attendance/2024-05-01");
  std::set<std::tuple<QString, QString, qint64>> records;
  for (const cloud::Value& r : stored.data().value("records").toArray()) {
    records.emplace(r.toMap().value("className").toString(), r.toMap().value("studentId").toString(),
                    r.toMap().value("status").toInt(-1));
  }
  // Student b is sent twice, with status 0 at 09:00 and with 2 at 15:00, and keeps only the later
  // one. Student a is missing from the later Class_8 entry and must not be dropped for that.
  const std::set<std::tuple<QString, QString, qint64>> expected{
      {"Class_10", "z", -1}, {"Class_8", "a", 0}, {"Class_8", "b", 2}, {"Class_9", "c", 0}};
  EXPECT_EQ(records, expected);
  // The set above would hide a record stored twice, so the length of the stored array is compared
  // as well.
  EXPECT_EQ(stored.data().value("records").toArray().size(), expected.size());
  // The winner's own fields; nothing else is added.
  EXPECT_EQ(stored.data().value("updatedAt").toString(), "2024-05-01T15:00:00.000");
  QStringList keys = stored.data().keys();
  keys.sort();
  EXPECT_EQ(keys, (QStringList{"className", "date", "records", "syncedAt", "updatedAt"}));

  // An older entry loses to the stored day but still adds the students it alone holds.
  enqueue("late", SyncEntityType::attendance,
          attendance("Class_8", {"b", "d"}, 1, "2024-05-01T08:00:00.000"));
  run();
  records.clear();
  const cloud::DocumentSnapshot later = doc("schools/s1/attendance/2024-05-01");
  for (const cloud::Value& r : later.data().value("records").toArray()) {
    records.emplace(r.toMap().value("className").toString(), r.toMap().value("studentId").toString(),
                    r.toMap().value("status").toInt(-1));
  }
  EXPECT_EQ(records, (std::set<std::tuple<QString, QString, qint64>>{{"Class_10", "z", -1},
                                                                     {"Class_8", "a", 0},
                                                                     {"Class_8", "b", 2},
                                                                     {"Class_8", "d", 1},
                                                                     {"Class_9", "c", 0}}));
}

TEST_F(FirestoreSyncServiceTest, TwoRunsRacingOverOneDayLoseNoRecord) {
  // Two classes of the same day are two entries but one document. If one run wrote its merged
  // records over the other's without noticing, a whole class would be lost.
  enqueue("Class_8_2024-05-01", SyncEntityType::attendance,
          attendance("Class_8", {"a", "b"}, 0, "2024-05-01T09:00:00.000"));
  enqueue("Class_9_2024-05-01", SyncEntityType::attendance,
          attendance("Class_9", {"c"}, 0, "2024-05-01T09:10:00.000"));
  // Every cloud call waits, so that both transactions read the day before either writes it.
  cloudApp->faults().setDelay(std::chrono::milliseconds(30));
  std::optional<SyncResult> first;
  std::optional<SyncResult> second;
  auto runInto = [](FirestoreSyncService* s, std::optional<SyncResult>* out) -> QCoro::Task<> {
    *out = co_await s->syncAll(QStringLiteral("s1"), std::nullopt);
  };
  // Both runs are started before either is waited for, so they overlap at their first suspended
  // call. Awaiting them in turn would leave no race to test.
  kit::detached(runInto(&sync(), &first));
  kit::detached(runInto(&sync(), &second));
  ASSERT_TRUE(lumora::test::spinUntil([&] { return first && second; }, 20000));
  cloudApp->faults().setDelay(std::chrono::milliseconds(0));
  EXPECT_TRUE(settleBackgroundWork());
  EXPECT_TRUE(first->success) << first->message.toStdString();
  EXPECT_TRUE(second->success) << second->message.toStdString();
  // Each entry was sent by one run only.
  EXPECT_EQ(
      db().rows(
              "SELECT COUNT(*) FROM sync_event_log WHERE event_type = 'start' AND entity_type = 'attendance'")
          .at(0)
          .at(0)
          .toInt(),
      2);
  std::set<std::pair<QString, QString>> records;
  const cloud::DocumentSnapshot day = doc("schools/s1/attendance/2024-05-01");
  for (const cloud::Value& r : day.data().value("records").toArray()) {
    records.emplace(r.toMap().value("className").toString(), r.toMap().value("studentId").toString());
  }
  EXPECT_EQ(records,
            (std::set<std::pair<QString, QString>>{{"Class_8", "a"}, {"Class_8", "b"}, {"Class_9", "c"}}));
}

class QueuedSchoolTest : public FirestoreSyncServiceTest {
 protected:
  // The payload of a school registered without a connection. savedOffline and temporaryPassword
  // are expected to be missing from the cloud document; the password is optional here because a
  // queued entry may no longer hold one.
  static kit::OrderedMap offlineSchool(bool withPassword) {
    kit::OrderedMap payload{{"name", "Govt School Morvashi"},
                            {"udiseCode", "09123456789"},
                            {"principalName", "Sunita Sharma"},
                            {"schoolCode", "SCH000002"},
                            {"principalLoginId", "principal_sch000002"},
                            {"principalEmail", "head@school.in"}};
    if (withPassword) payload.insert("temporaryPassword", "Tmp#Pass1234abcd");
    payload.insert("savedOffline", true);
    payload.insert("updatedAt", "2024-05-01T10:00:00.000");
    return payload;
  }
};

TEST_F(QueuedSchoolTest, AQueuedOfflineSchoolIsSentByARunForAnotherSchool) {
  signInAs("superAdmin", "admin@ngo.in");
  for (const bool withPassword : {true, false}) {
    // Each pass has its own school id and principal e-mail, so the second finds neither the school
    // nor the account that the first one made.
    const QString id = withPassword ? "sch000002" : "sch000003";
    kit::OrderedMap payload = offlineSchool(withPassword);
    payload.insert("principalEmail", id + "@school.in");
    // Queued under the new school's own id, while run() below works for s1: the entry must be
    // picked up although it belongs to another school.
    const QString entry = enqueue(id, SyncEntityType::school, payload, id, SyncOperation::create);
    // The run's own entries of lower priority wait behind the school in slow mode's short batch.
    for (int i = 0; i < 3; ++i)
      enqueue(QString("t%1").arg(i), SyncEntityType::library, kit::OrderedMap{{"n", i}, {"for", id}});
    ASSERT_EQ(offline().setSlowInternet(true), std::nullopt);
    // Four entries are due and the short batch takes three: the school and two of the library
    // entries. If the school did not go first, it could be the one left waiting.
    EXPECT_EQ(run(), (SyncResult{true, "Synced 3 records"})) << id.toStdString();
    EXPECT_EQ(row(entry).status, "synced") << id.toStdString();
    EXPECT_EQ(std::get<2>(entryEvents().at(0)), id);  // its events go under its own school

    const cloud::DocumentSnapshot school = doc("schools/" + id);
    ASSERT_TRUE(school.exists());
    EXPECT_EQ(school.data().value("name").toString(), "Govt School Morvashi");
    EXPECT_FALSE(school.data().contains("savedOffline"));
    EXPECT_FALSE(school.data().contains("temporaryPassword"));
    // The principal's account exists: a password was sent, made here when the queue held none.
    EXPECT_TRUE(cloudApp->identityAdmin()->findByEmail(id + "@school.in").has_value());
    ASSERT_EQ(offline().setSlowInternet(false), std::nullopt);
    // Back in normal mode, this sends the library entry left over from the short batch, so that it
    // does not take a place in the next pass's batch. The log is emptied because the check of the
    // first event reads index 0.
    run();
    db().exec("DELETE FROM sync_event_log");
  }
}

TEST_F(QueuedSchoolTest, AnAlreadyExistingSchoolIsDoneOnlyWhenItIsTheQueuedOne) {
  signInAs("superAdmin", "admin@ngo.in");
  struct Case {
    const char* name;
    cloud::Map existing;
    const char* status;
  };
  // The school code and the principal's e-mail must both match for the stored school to count as
  // the queued one. The first case differs in the name and in the letter case of the e-mail and
  // still passes; each of the others changes one of the two and is refused.
  const Case cases[] = {
      {"the same school, made by an earlier attempt",
       cloud::Map{
           {"udiseCode", "09123456789"}, {"principalEmail", "Head@School.in"}, {"name", "Govt School"}},
       "synced"},
      {"another school under the id",
       cloud::Map{{"udiseCode", "27000000001"}, {"principalEmail", "head@school.in"}}, "needs_approval"},
      {"the same code, another principal",
       cloud::Map{{"udiseCode", "09123456789"}, {"principalEmail", "x@school.in"}}, "needs_approval"},
  };
  for (const Case& c : cases) {
    await(cloudDb().doc("schools/sch000002").set(c.existing));
    lumora::test::LogCapture log(AppLogger::instance());
    const QString entry =
        enqueue("sch000002", SyncEntityType::school, offlineSchool(true), "sch000002", SyncOperation::create);
    EXPECT_TRUE(run().success) << c.name;
    EXPECT_EQ(row(entry).status, c.status) << c.name;
    const bool refused = QString(c.status) == "needs_approval";
    // The warning names the clash the server reported.
    EXPECT_EQ(log.has(kit::LogLevel::Warning,
                      "[SyncConflict] school/sch000002 conflict needs approval: the server "
                      "refused the school (") &&
                  log.contains("already-exists: school sch000002 already registered"),
              refused)
        << c.name;
    // The stored school is left as it was.
    EXPECT_EQ(doc("schools/sch000002").data().value("udiseCode"), c.existing.value("udiseCode")) << c.name;
    // All cases use the same school id, so the document of one must be gone before the next is
    // stored.
    await(cloudDb().doc("schools/sch000002").remove());
  }
}

TEST_F(FirestoreSyncServiceTest, SlowModeSendsAShortBatchAndLeavesTheRestForTheNextRun) {
  kit::ScopedFakeClock clock;
  std::vector<QString> entries;
  for (int i = 0; i < 5; ++i) {
    entries.push_back(enqueue(QString("t%1").arg(i), SyncEntityType::library, kit::OrderedMap{{"n", i}}));
    // One millisecond apart, so the entries have a clear order and the first three queued are the
    // ones expected in the short batch.
    clock.clock.advance(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(offline().setSlowInternet(true), std::nullopt);
  EXPECT_EQ(run(), (SyncResult{true, "Synced 3 records"}));
  QStringList statuses;
  for (const QString& e : entries) statuses << row(e).status;
  EXPECT_EQ(statuses, (QStringList{"synced", "synced", "synced", "pending", "pending"}));
  // Slow mode is still on: the remaining two fit into one batch, so nothing is left over.
  EXPECT_EQ(run(), (SyncResult{true, "Synced 2 records"}));
}

TEST_F(FirestoreSyncServiceTest, AFailingCopyStepMakesAPartialSyncWhileTheQueueIsSent) {
  const QString entry = enqueue("t1", SyncEntityType::library, kit::OrderedMap{{"n", 1}});
  // Settings text that is not valid JSON makes the homework copy step fail. The queue is sent
  // independently of that step, so the library entry must still arrive.
  settings().put("homework_today", "{not json");
  const SyncResult result = run();
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.message, "Partial sync: Homework: The value of \"homework_today\" is not valid JSON");
  EXPECT_EQ(row(entry).status, "synced");
  // The run still counts as one: its time is recorded.
  EXPECT_TRUE(sync().lastSyncTime().has_value());

  // Errors of several steps are joined.
  settings().put("manual_marks", "[oops");
  // The broken homework value is still in the settings, so its error comes back, now followed by
  // the one for marks, separated by a semicolon.
  EXPECT_EQ(run().message,
            "Partial sync: Homework: The value of \"homework_today\" is not valid JSON; "
            "Marks: The value of \"manual_marks\" is not valid JSON");
}

TEST_F(FirestoreSyncServiceTest, TheCleanUpRunsAtMostEverySixHours) {
  kit::ScopedFakeClock clock;
  // Makes an entry the clean-up should archive: failed, and 31 days old by the current clock. A
  // random entity id keeps the entries of the steps apart.
  const auto addOldFailedEntry = [&] {
    const QString entry =
        enqueue(QUuid::createUuid().toString(), SyncEntityType::library, kit::OrderedMap{{"n", 1}});
    db().exec("UPDATE sync_queue SET status = 'failed', created_at = ? WHERE id = ?",
              {(kit::LocalDateTime::now() - std::chrono::hours(24 * 31)).toIso8601(), entry});
    return entry;
  };
  const auto archived = [&](const QString& entry) {
    return !db().rows("SELECT archived_at FROM sync_queue WHERE id = ?", {entry}).at(0).at(0).isNull();
  };
  struct Step {
    std::chrono::minutes wait;
    bool cleans;
  };
  // Against the limit of 360 minutes: the first run cleans, as no time is stored yet. 60 and then
  // 60 + 299 = 359 minutes later it is too early, and one minute more makes 360 and cleans. The
  // count starts again from there, so another 359 minutes are too few.
  const Step steps[] = {{std::chrono::minutes(0), true},
                        {std::chrono::minutes(60), false},
                        {std::chrono::minutes(299), false},
                        {std::chrono::minutes(1), true},
                        {std::chrono::minutes(359), false}};
  for (const Step& s : steps) {
    clock.clock.advance(s.wait);
    const QString entry = addOldFailedEntry();
    const QString before = settings().get("last_sync_cleanup").toString();
    run();
    EXPECT_EQ(archived(entry), s.cleans) << s.wait.count();
    // The stored time may change only when a clean-up took place. If a skipped one moved it as
    // well, frequent runs would put the clean-up off for good.
    EXPECT_EQ(settings().get("last_sync_cleanup").toString() != before, s.cleans) << s.wait.count();
    // Archives what a skipped clean-up left behind, so the next step starts with its own entry as
    // the only one not archived.
    db().exec("UPDATE sync_queue SET archived_at = ? WHERE archived_at IS NULL",
              {kit::LocalDateTime::now().toIso8601()});
  }
  // A clean-up time ahead of the clock (set back since) does not hold the clean-up off.
  settings().put("last_sync_cleanup", (kit::LocalDateTime::now() + std::chrono::hours(48)).toIso8601());
  const QString entry = addOldFailedEntry();
  run();
  EXPECT_TRUE(archived(entry));
}

TEST_F(FirestoreSyncServiceTest, OnlyAGivenUserGetsTheSyncTimeOnItsProfile) {
  await(cloudDb().doc("users/u1").set(cloud::Map{{"name", "Ravi"}}));
  run();
  EXPECT_FALSE(doc("users/u1").data().contains("lastSyncAt"));
  EXPECT_TRUE(run("s1", "u1").success);
  const cloud::DocumentSnapshot profile = doc("users/u1");
  EXPECT_TRUE(profile.data().value("lastSyncAt").toTimestamp().has_value());
  // The name must survive: the sync time is added to the profile and does not replace the
  // document.
  EXPECT_EQ(profile.data().value("name").toString(), "Ravi");
  // A user id that is no document id is ignored like any failure of that write.
  EXPECT_TRUE(run("s1", "u1/../../schools/s1").success);
  // Joined to users/, the id given above would lead to schools/s1 if its dots were followed. The
  // queue is empty, so a document there could only have come from that write.
  EXPECT_FALSE(doc("schools/s1").exists());
}

TEST_F(FirestoreSyncServiceTest, TheLastSyncTimeReadsWhatTheRunStored) {
  EXPECT_EQ(FirestoreSyncService::lastSyncTime(), std::nullopt);
  // Text that is no time, a number and a list: a value of the wrong kind in the settings must read
  // as no sync time instead of causing an error.
  for (const QVariant& unreadable : {QVariant("not a time"), QVariant(42), QVariant(QVariantList{})}) {
    settings().put("last_firestore_sync", unreadable);
    EXPECT_EQ(FirestoreSyncService::lastSyncTime(), std::nullopt) << unreadable.toString().toStdString();
  }
  settings().put("last_firestore_sync", "2026-03-05T09:07:41.512");
  EXPECT_EQ(FirestoreSyncService::lastSyncTime(), kit::LocalDateTime(2026, 3, 5, 9, 7, 41, 512));
}

TEST_F(FirestoreSyncServiceTest, ASessionRunWorksOnTheEffectiveSchoolElseTheUsersOwn) {
  EXPECT_EQ(FirestoreSyncService::sessionSchoolId(*container), std::nullopt);  // nobody signed in
  const QString uid = addAccount("teacher@s7.in", "secret1", "teacher", "s7");
  ASSERT_EQ(await(read(authSessionProvider).signIn("teacher@s7.in", "secret1")), std::nullopt);
  EXPECT_EQ(FirestoreSyncService::sessionSchoolId(*container), "s7");
  await(read(authSessionProvider).signOut());
  // An administrator with no school chosen yet: the run keeps to its default.
  addAccount("admin@ngo.in", "secret1", "superAdmin", "");
  ASSERT_EQ(await(read(authSessionProvider).signIn("admin@ngo.in", "secret1")), std::nullopt);
  // The account's school is an empty text, which must come back as no school at all and not as an
  // empty id.
  EXPECT_EQ(FirestoreSyncService::sessionSchoolId(*container), std::nullopt);
}

}  // namespace
