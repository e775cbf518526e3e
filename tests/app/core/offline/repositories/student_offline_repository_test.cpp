/*
 * Drives the offline student repository against a real SQLite file and the embedded cloud, and
 * compares the three places a student can end up: the students table, the sync_queue table and the
 * cloud collection. Connectivity is decided by a fake network object that a test switches before
 * calling the repository. A create or update always concerns the local row and a queue entry, and
 * a reachable cloud then settles the entry. The helpers read the same database holder that is
 * handed to the repository's providers, so raw SQL sees what the code under test wrote.
 */
#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "core/database/sqlite/app_database.h"
#include "core/network/network_info.h"
#include "core/offline/repositories/student_offline_repository.h"
#include "core/sync/firestore_sync_service.h"
#include "core/sync/offline_settings_service.h"
#include "core/sync/sync_queue_service.h"
#include "kit/clock.h"
#include "support/app_test_device.h"
#include "support/fake_network_info.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <chrono>

namespace {

using lumora::test::await;

// Signs in as principal of s1 before the test body runs, which is why the students, queue lookups
// and cloud paths below use that school. The database, network and clock are members, so a new
// fixture object brings its own.
class StudentOfflineRepositoryTest : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    actAs("principal", "s1");
  }
  // The reachability flag is read here, so it has to be set before the overrides are gathered. A
  // derived fixture does that in its constructor, because GoogleTest runs constructors before
  // SetUp.
  std::vector<kit::Override> extraOverrides() override {
    std::vector<kit::Override> overrides{appDatabaseProvider.overrideWithValue(m_holder),
                                         networkInfoProvider.overrideWithValue(m_network)};
    // Unless a test keeps the embedded cloud's own answer, the cloud stands for a project reached over
    // the internet.
    if (!m_embeddedReachability) overrides.push_back(cloudReachabilityProvider.overrideWithValue(m_network));
    return overrides;
  }

  StudentOfflineRepository& repository() { return read(studentOfflineRepositoryProvider); }
  SyncQueueService& queue() { return read(syncQueueServiceProvider); }
  kit::sql::Database& db() { return *await(m_holder->database()); }

  // Leaves id and studentIdCode unset, so a create has to supply both. Tests that care about
  // either one fill it in afterwards.
  static StudentProfile newStudent() {
    StudentProfile p;
    p.schoolId = "s1";
    p.name = "Riya";
    p.rollNumber = "4";
    p.className = "Class_8";
    p.status = UserAccountStatus::approved;
    return p;
  }
  // Column 0 is the stored JSON and column 1 the sync status. A missing row gives an empty list,
  // on which value(1) yields an invalid QVariant, so a comparison fails instead of reading out of
  // bounds.
  QVariantList studentRow(const QString& id) {
    const auto rows = db().rows("SELECT data_json, sync_status FROM students WHERE id = ?", {id});
    return rows.empty() ? QVariantList{} : rows.front();
  }
  // The tests index these columns by position: 0 entry id, 1 entity id, 2 entity type, 3
  // operation, 4 status, 5 school. Settled entries are listed too, unlike in dueForRetry.
  std::vector<QVariantList> queueRows() {
    return db().rows(
        "SELECT id, entity_id, entity_type, operation, status, school_id FROM sync_queue ORDER BY rowid");
  }
  // Goes through the queue service because the payload must be decrypted. Only entries due for s1
  // are searched, so asking for a settled entry records a failure and returns an empty map, and
  // the test carries on.
  kit::OrderedMap payloadOf(const QString& entryId) {
    for (const SyncQueueEntry& e : await(queue().dueForRetry("s1"))) {
      if (e.id == entryId) return await(queue().decryptedPayload(e));
    }
    ADD_FAILURE() << "no due entry " << entryId.toStdString();
    return {};
  }
  int cloudStudents() { return await(cloudApp->serverFirestore().collection("schools/s1/students").get()).size(); }

  // Time stands still unless a test advances it. That is what lets a test compute the expected
  // code or updatedAt after the call and compare for equality.
  kit::ScopedFakeClock m_clock;
  std::shared_ptr<AppDatabase> m_holder =
      std::make_shared<AppDatabase>(lumora::test::freshDir("student-repository") + "/tessaro.db");
  // Serves both as network information and, by default, as cloud reachability. Its call counter
  // shows whether the repository asked it at all.
  std::shared_ptr<lumora::test::FakeNetworkInfo> m_network =
      std::make_shared<lumora::test::FakeNetworkInfo>();
  bool m_embeddedReachability = false;
};

// Keeps the embedded cloud's own reachability provider, so the fake network no longer decides
// whether the cloud can be written.
class EmbeddedCloudStudentTest : public StudentOfflineRepositoryTest {
 protected:
  EmbeddedCloudStudentTest() { m_embeddedReachability = true; }
};

// The fake network is left unconnected, yet the student must reach the cloud and leave nothing
// due. Zero calls prove that the answer did not come from the network check.
TEST_F(EmbeddedCloudStudentTest, WithoutInternetTheOfficesStudentIsWrittenToTheCloudOnThisMachine) {
  const QString id = await(repository().createStudent("SCH", newStudent()));
  EXPECT_EQ(m_network->calls, 0) << "the embedded cloud needs no internet check";
  EXPECT_EQ(cloudStudents(), 1);
  EXPECT_EQ(studentRow(id).value(1).toString(), "synced");
  EXPECT_TRUE(await(queue().dueForRetry("s1")).empty());
  EXPECT_TRUE(await(repository().queuedStudents("s1")).empty());
}

TEST_F(StudentOfflineRepositoryTest, OfflineANewStudentGetsAnIdAndACodeAndWaitsInTheQueue) {
  const QString id = await(repository().createStudent("SCH", newStudent()));
  // The pattern is a version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a or
  // b.
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                  .match(id)
                  .hasMatch())
      << id.toStdString();
  const QVariantList row = studentRow(id);
  ASSERT_FALSE(row.isEmpty());
  EXPECT_EQ(row[1].toString(), "pending");
  const QVariantMap local = kit::decodeJson(row[0].toString())->toMap();
  const QString code = local.value("studentIdCode").toString();
  EXPECT_TRUE(QRegularExpression("^STU-\\d{13}$").match(code).hasMatch()) << code.toStdString();
  // The provisional code is STU- followed by the UTC milliseconds, for example STU-1700000000000.
  // Such values have 13 digits from 2001 until 2286, which the pattern above relies on.
  EXPECT_EQ(code, "STU-" + QString::number(kit::LocalDateTime::now().toUtcMillis()));

  const auto entries = queueRows();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0][1].toString(), id);
  EXPECT_EQ(entries[0][2].toString(), "student");
  EXPECT_EQ(entries[0][3].toString(), "create");
  EXPECT_EQ(entries[0][4].toString(), "pending");
  EXPECT_EQ(entries[0][5].toString(), "s1");
  const kit::OrderedMap payload = payloadOf(entries[0][0].toString());
  EXPECT_EQ(payload.value("id").toString(), id);
  EXPECT_EQ(payload.value("schoolCodePrefix").toString(), "SCH");
  EXPECT_EQ(payload.value("studentIdCode").toString(), code);
  EXPECT_EQ(payload.value("updatedAt").toString(), kit::LocalDateTime::now().toIso8601());
  // The map keeps insertion order, so this pins id and schoolCodePrefix as the last two keys, in
  // that order.
  EXPECT_EQ(payload.keys().mid(payload.size() - 2), (QStringList{"id", "schoolCodePrefix"}));
  EXPECT_EQ(cloudStudents(), 0);
  const std::vector<StudentProfile> queued = await(repository().queuedStudents("s1"));
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued.front().id, id);
  EXPECT_EQ(queued.front().studentIdCode, code);
  EXPECT_TRUE(await(repository().queuedStudents("s2")).empty());
}

// The network is connected here, so the pending row and the empty cloud can come only from the
// slow internet setting.
TEST_F(StudentOfflineRepositoryTest, SlowInternetModeMakesNoDirectCreateWhileOnline) {
  m_network->connected = true;
  ASSERT_EQ(read(offlineSettingsServiceProvider).setSlowInternet(true), std::nullopt);
  const QString id = await(repository().createStudent("SCH", newStudent()));
  EXPECT_EQ(studentRow(id).value(1).toString(), "pending");
  EXPECT_EQ(cloudStudents(), 0);
  EXPECT_EQ(await(queue().dueForRetry("s1")).size(), 1u);
}

TEST_F(StudentOfflineRepositoryTest, OnlineTheStudentIsCreatedInTheCloudAndKeepsTheCloudsCode) {
  m_network->connected = true;
  StudentProfile given = newStudent();
  given.id = "st-7";
  const QString id = await(repository().createStudent("SCH", given));
  EXPECT_EQ(id, "st-7");
  const cloud::DocumentSnapshot doc = await(cloudApp->serverFirestore().doc("schools/s1/students/st-7").get());
  ASSERT_TRUE(doc.exists());
  const QString cloudCode = doc.data().value("studentIdCode").toString();
  // The cloud composes prefix, year, class and serial. For Class_8 in 2026 the first student gets
  // SCH2026-08-0001, and the local JSON must then hold that code as well.
  EXPECT_EQ(cloudCode, "SCH" + QString::number(kit::LocalDateTime::now().year()) + "-08-0001");
  const QVariantList row = studentRow(id);
  EXPECT_EQ(row.value(1).toString(), "synced");
  EXPECT_EQ(kit::decodeJson(row.value(0).toString())->toMap().value("studentIdCode").toString(), cloudCode);
  // The queued create is settled: the next run has nothing to write over the cloud's code.
  EXPECT_TRUE(await(queue().dueForRetry("s1")).empty());
  // A settled entry stays in the table with status synced; it just stops being due.
  EXPECT_EQ(queueRows().at(0)[4].toString(), "synced");
}

TEST_F(StudentOfflineRepositoryTest, AStudentMadeOfflineGetsARealCodeWhenTheQueueReachesTheCloud) {
  const QString id = await(repository().createStudent("SCH", newStudent()));
  // A change made before the sync still carries the provisional code.
  StudentProfile changed = newStudent();
  changed.id = id;
  changed.name = "Riya Sen";
  changed.studentIdCode = kit::decodeJson(studentRow(id).value(0).toString())->toMap().value("studentIdCode").toString();
  ASSERT_TRUE(changed.studentIdCode.startsWith("STU-"));
  // Moves the frozen clock on, so the update carries a later time than the create. Without this
  // step both changes would bear the same instant.
  m_clock.clock.advance(std::chrono::seconds(1));
  await(repository().updateStudent(changed));

  m_network->connected = true;
  // Two entries for one student go up in this run. The later one still carries the STU- code, so
  // the checks below require the new name to arrive while the code assigned by the cloud survives,
  // in one document and not two.
  ASSERT_TRUE(await(read(firestoreSyncServiceProvider).syncAll("s1")).success);
  const cloud::DocumentSnapshot doc = await(cloudApp->firestore().doc("schools/s1/students/" + id).get());
  ASSERT_TRUE(doc.exists());
  const QString real = "SCH" + QString::number(kit::LocalDateTime::now().year()) + "-08-0001";
  EXPECT_EQ(doc.data().value("studentIdCode").toString(), real);
  EXPECT_EQ(doc.data().value("name").toString(), "Riya Sen");
  EXPECT_EQ(kit::decodeJson(studentRow(id).value(0).toString())->toMap().value("studentIdCode").toString(), real);
  EXPECT_EQ(cloudStudents(), 1);
}

TEST_F(StudentOfflineRepositoryTest, AFailedDirectCreateLeavesTheRecordToTheQueue) {
  m_network->connected = true;
  cloudApp->faults().setOffline(true);  // the probe said online, the cloud answers nothing
  const QString id = await(repository().createStudent("SCH", newStudent()));
  // The fault is lifted before the checks, so the count of cloud students is taken while the cloud
  // answers again.
  cloudApp->faults().setOffline(false);
  EXPECT_EQ(studentRow(id).value(1).toString(), "pending");
  EXPECT_EQ(await(queue().dueForRetry("s1")).size(), 1u);
  EXPECT_EQ(cloudStudents(), 0);
}

// With the clock frozen, the second create would draw the very code the first student holds. If
// that is STU-1700000000000, the new student must get STU-1700000000001.
TEST_F(StudentOfflineRepositoryTest, AProvisionalCodeTakenInTheSchoolIsDrawnAgainFromTheNextMillisecond) {
  const QString now = QString::number(kit::LocalDateTime::now().toUtcMillis());
  StudentProfile taken = newStudent();
  taken.studentIdCode = "STU-" + now;
  await(repository().createStudent("SCH", taken));
  const QString id = await(repository().createStudent("SCH", newStudent()));
  EXPECT_EQ(kit::decodeJson(studentRow(id).value(0).toString())->toMap().value("studentIdCode").toString(),
            "STU-" + QString::number(now.toLongLong() + 1));
}

// No student st-9 was created before, so the update must also work where no local row exists. Its
// payload has no schoolCodePrefix, which is what sets it apart from a create.
TEST_F(StudentOfflineRepositoryTest, AnUpdateIsStoredPendingAndQueuedWithItsTime) {
  StudentProfile p = newStudent();
  p.id = "st-9";
  p.studentIdCode = "SCH2025-08-0003";
  await(repository().updateStudent(p));
  EXPECT_EQ(studentRow("st-9").value(1).toString(), "pending");
  const auto entries = queueRows();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0][3].toString(), "update");
  const kit::OrderedMap payload = payloadOf(entries[0][0].toString());
  EXPECT_EQ(payload.value("id").toString(), "st-9");
  EXPECT_FALSE(payload.contains("schoolCodePrefix"));
  EXPECT_EQ(payload.value("updatedAt").toString(), kit::LocalDateTime::now().toIso8601());
}

TEST_F(StudentOfflineRepositoryTest, AFailedWriteReachesTheCallerWithNothingHalfWritten) {
  StudentProfile p = newStudent();
  p.id = "st-5";
  p.studentIdCode = "SCH2025-08-0005";
  await(repository().updateStudent(p));
  const QVariantList before = studentRow("st-5");
  // Removing the queue table makes the second half of a save fail. The row must then be exactly as
  // before, or absent for a create, since a pending row without a queue entry would have nothing
  // to carry it to the cloud.
  db().exec("DROP TABLE sync_queue");

  StudentProfile changed = p;
  changed.name = "Changed";
  EXPECT_ANY_THROW(await(repository().updateStudent(changed)));
  EXPECT_EQ(studentRow("st-5"), before);
  StudentProfile fresh = newStudent();
  fresh.id = "st-6";
  EXPECT_ANY_THROW(await(repository().createStudent("SCH", fresh)));
  EXPECT_TRUE(studentRow("st-6").isEmpty());
}

// The opposite half fails here: without a students table the create throws, and no entry may
// remain that would send a student the device does not hold.
TEST_F(StudentOfflineRepositoryTest, AFailedLocalWriteQueuesNothing) {
  db().exec("DROP TABLE students");
  EXPECT_ANY_THROW(await(repository().createStudent("SCH", newStudent())));
  EXPECT_TRUE(queueRows().empty());
}

}  // namespace
