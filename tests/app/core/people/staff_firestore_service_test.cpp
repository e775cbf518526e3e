/*
 * Runs the staff service against an embedded cloud, a local settings box and a key store. Lists
 * read from the cloud are cached in the box, sealed with a key from the key store, and serve as
 * the answer when the cloud cannot be reached. Saves made offline wait in a second sealed list and
 * are sent when a watched live list arrives, so several cases need a listener and must wait with
 * spinUntil. Staff codes are numbered on from those already stored, and a code found taken is
 * drawn again. Logins are made and removed through the cloud functions service, and deleting a
 * member depends on that removal.
 */
#include "core/people/staff_firestore_service.h"
#include "core/people/staff_id_generator.h"

#include "cloud/document_backend.h"
#include "cloud/firestore.h"
#include "core/functions/cloud_functions_service.h"
#include "core/sync/sync_payload_crypto.h"
#include "kit/box_store.h"

#include "support/app_test_device.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>

namespace {

using lumora::test::await;
using lumora::test::spinUntil;

// A cloud that cannot be reached: every request fails.
class UnreachableBackend : public cloud::DocumentBackend {
 public:
  // The co_return after the throw is never reached, but it makes the function a coroutine. The
  // exception then travels in the task and appears where it is awaited; without it the call itself
  // would throw.
  QCoro::Task<cloud::ReadResult> get(QString, cloud::Source, cloud::TransactionState*) override {
    throw cloud::CloudException("unavailable", "offline");
    co_return {};
  }
  QCoro::Task<cloud::QueryResult> query(cloud::QuerySpec, cloud::Source) override {
    throw cloud::CloudException("unavailable", "offline");
    co_return {};
  }
  QCoro::Task<> commit(std::vector<cloud::Write>, cloud::TransactionState*) override {
    throw cloud::CloudException("unavailable", "offline");
    co_return;
  }
  // Starting and undoing a transaction succeed without a request. A transaction on this backend
  // fails at its first read, query or commit.
  QCoro::Task<> beginTransaction(cloud::TransactionState&) override { co_return; }
  QCoro::Task<> rollback(cloud::TransactionState&) override { co_return; }
};

const QString kSchool = QStringLiteral("school_001");

// Acts as the principal of one school and offers two ways to the staff documents: through the
// service under test, and straight to the server for preparing and checking data. Documents added
// the second way do not enter the service's local lists.
class StaffFirestoreServiceTest : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    actAs("principal", "school_001");
  }
  void addStaff(const QString& id, cloud::Map doc) {
    await(cloudApp->serverFirestore().doc(QStringLiteral("schools/school_001/staff/") + id).set(doc));
  }
  // A missing document gives nullopt, so that it cannot be mistaken for one without fields.
  std::optional<cloud::Map> staffDoc(const QString& id) {
    const cloud::DocumentSnapshot snap =
        await(cloudApp->serverFirestore().doc("schools/school_001/staff/" + id).get());
    return snap.exists() ? std::optional<cloud::Map>(snap.data()) : std::nullopt;
  }
  static QStringList names(const QList<StaffProfile>& staff) {
    QStringList out;
    for (const StaffProfile& s : staff) out << s.name;
    return out;
  }
  static QStringList codes(const QList<StaffProfile>& staff) {
    QStringList out;
    for (const StaffProfile& s : staff) out << s.staffIdCode;
    return out;
  }
  StaffFirestoreService& service() { return read(staffFirestoreServiceProvider); }
  // The record has no id, so saving it makes a new one. The employee id is the code without its
  // dashes; remove() changes the text it works on, hence the copy of the code.
  static StaffProfile member(const QString& name, const QString& code = {}) {
    StaffProfile s;
    s.schoolId = kSchool;
    s.name = name;
    s.staffIdCode = code;
    s.employeeId = QString(code).remove('-');
    s.mobile = "9876543210";
    return s;
  }
  // Refuses, for a signed-in writer, every staff change `refused` names.
  void refuseStaffWrites(std::function<bool(const cloud::DocumentChange&)> refused) {
    // Setting rules again replaces the earlier ones, so a predicate that returns false lifts a
    // refusal. The predicate is captured by value because the rule is still called after this
    // method has returned. The slashes around staff keep the staff_attendance collection out.
    cloudApp->setDocumentWriteRules(
        [refused](const cloud::WriteCaller&, const cloud::DocumentChange& change,
                  const std::vector<cloud::DocumentChange>&) -> std::optional<QString> {
          if (change.path.contains("/staff/") && refused(change))
            return QStringLiteral("refused by the test");
          return std::nullopt;
        });
  }
  static int year() { return kit::LocalDateTime::now().year(); }
  // Expected codes come from the generator with the current year, so the cases speak of sequence
  // numbers and do not depend on how a code is written.
  static QString code(int sequence) { return StaffIdGenerator::generate("SCH", sequence, year()); }
  QByteArray queueKey() {
    // The key is kept as base64 text and is decoded here so that a case can seal and open lists by
    // hand. The entry must exist by then; the sealing case saves a record first.
    return QByteArray::fromBase64(store->values().at(SyncPayloadCrypto::kKeyName).toLatin1());
  }
};

TEST_F(StaffFirestoreServiceTest, TeachersByNameWithTheirSubjects) {
  addStaff("t1", {{"name", "ravi"}, {"type", "teacher"}, {"subject", "Maths"}});
  addStaff("t2", {{"name", "Asha"}});                        // no kind: a teacher
  addStaff("t3", {{"name", "Meena"}, {"type", "Teacher"}});  // a kind this program does not know
  addStaff("o1", {{"name", "Babu"}, {"type", "accountant"}});
  addStaff("p1", {{"name", "Zoya"}, {"type", "principal"}});
  addStaff("x1", {{"name", 42}, {"type", "teacher"}});  // does not read: left out
  // A record that does not read is dropped by itself and does not spoil the list. Of the six, the
  // accountant, the principal and the one with a number for a name are left out.
  const QList<StaffProfile> teachers = await(service().fetchTeachers("school_001"));
  EXPECT_EQ(names(teachers), (QStringList{"Asha", "Meena", "ravi"}));
  EXPECT_EQ(teachers[2].id, "t1");
  EXPECT_EQ(teachers[2].subject, std::optional<QString>("Maths"));
  EXPECT_EQ(teachers[0].subject, std::nullopt);
}

TEST_F(StaffFirestoreServiceTest, AFailedReadGivesTheCachedList) {
  addStaff("t1", {{"name", "Ravi"}, {"subject", "Hindi"}});
  addStaff("o1", {{"name", "Babu"}, {"type", "peon"}});
  // This read also fills the cache that the offline service answers from below.
  const QList<StaffProfile> online = await(service().fetchTeachers("school_001"));
  ASSERT_EQ(names(online), QStringList{"Ravi"});

  cloud::Firestore unreachable(std::make_unique<UnreachableBackend>());
  // A second service over the same box and the same key but another cloud: it can open what the
  // first one cached, while its own reads fail.
  StaffFirestoreService offline(unreachable, read(syncPayloadCryptoProvider), read(cloudFunctionsServiceProvider));
  EXPECT_EQ(await(offline.fetchTeachers("school_001")), online);
  // Another school has no cache yet.
  EXPECT_TRUE(await(offline.fetchTeachers("school_002")).isEmpty());
  // A school id that would reach another path is refused.
  for (const char* bad : {"", "school_001/staff/t1", ".."}) {
    // The refusal has to reach the caller. It must not be treated like a failed read, which would
    // end in a cached or empty list.
    EXPECT_THROW(await(service().fetchTeachers(bad)), std::invalid_argument) << bad;
  }
}

TEST_F(StaffFirestoreServiceTest, LeavesReadLeniently) {
  kit::ScopedFakeClock fake;
  // Missing dates fall back to the current time, so the clock is held still to make them
  // comparable.
  fake.clock.setNowMicros(kit::LocalDateTime(2026, 3, 12, 10).toUtcMicros());
  const StaffLeave bare = StaffLeave::fromFirestore({});
  EXPECT_EQ(bare.staffName, "");
  EXPECT_EQ(bare.reason, "");
  EXPECT_EQ(bare.fromDate, kit::LocalDateTime(2026, 3, 12, 10));
  EXPECT_EQ(bare.toDate, kit::LocalDateTime(2026, 3, 12, 10));
  EXPECT_EQ(bare.status, LeaveStatus::pending);
  // A status must match exactly: the capital letter in Approved is enough to make it unknown, and
  // an unknown status counts as pending and never as approved.
  for (const char* status : {"cancelled", "Approved"}) {
    EXPECT_EQ(StaffLeave::fromFirestore({{"status", status}}).status, LeaveStatus::pending) << status;
  }
  EXPECT_EQ(StaffLeave::fromFirestore({{"status", "approved"}}).status, LeaveStatus::approved);
  EXPECT_EQ(StaffLeave::fromFirestore({{"status", "rejected"}, {"reason", "Fever"}}).reason, "Fever");
  // Leniency covers missing fields and unknown statuses. A value of the wrong type, here a number
  // as the staff id, still throws.
  EXPECT_THROW(StaffLeave::fromFirestore({{"staffId", 7}}), std::invalid_argument);
}

TEST_F(StaffFirestoreServiceTest, OfflineSavesWaitAndReachTheCloudWithTheNextLiveList) {
  signInAs("principal");
  addStaff("a1", member("Asha", code(1)).toFirestore());
  // Declared before the subscription, so that it outlives the callback that writes into it.
  QList<QList<StaffProfile>> seen;
  kit::BroadcastStream<QList<StaffProfile>> stream = service().watchStaff(kSchool);
  kit::Subscription sub = stream.listen([&seen](const QList<StaffProfile>& staff) { seen << staff; });
  // No cache yet: an empty list first, then the live one.
  ASSERT_TRUE(spinUntil([&] { return seen.size() >= 2; }));
  EXPECT_TRUE(seen[0].isEmpty());
  EXPECT_EQ(names(seen[1]), QStringList{"Asha"});

  cloudApp->faults().setOffline(true);
  const QString ravi = await(service().saveStaff(member("Ravi", code(2))));
  StaffProfile babu = member("Babu", code(3));
  // The id comes back even offline. It has to be put on the record, or the update below would not
  // refer to the entry that is already waiting.
  babu.id = await(service().saveStaff(babu));
  babu.mobile = "9000000001";
  await(service().updateStaff(babu));  // the later one replaces it
  // The two lists are ordered differently: the cache by name, the pending list by when a record
  // was first saved. Babu's update changes his entry in place and neither moves nor doubles it.
  EXPECT_EQ(names(service().cachedStaff(kSchool)), (QStringList{"Asha", "Babu", "Ravi"}));
  const QList<StaffProfile> pending = service().pendingStaff(kSchool);
  ASSERT_EQ(names(pending), (QStringList{"Ravi", "Babu"}));
  EXPECT_EQ(pending[1].mobile, "9000000001");
  EXPECT_EQ(pending[0].id, ravi);
  // A list started now shows what waits: from the cache, then over the live list of the local copy.
  QList<QList<StaffProfile>> restarted;
  kit::BroadcastStream<QList<StaffProfile>> again = service().watchStaff(kSchool);
  kit::Subscription resub =
      again.listen([&restarted](const QList<StaffProfile>& staff) { restarted << staff; });
  ASSERT_TRUE(spinUntil([&] { return restarted.size() >= 2; }));
  for (const QList<StaffProfile>& list : restarted)
    EXPECT_EQ(names(list), (QStringList{"Asha", "Babu", "Ravi"}));
  resub.cancel();

  // Back online: Ravi's write is refused again, Babu's goes through.
  refuseStaffWrites([ravi](const cloud::DocumentChange& c) { return c.path.endsWith(ravi); });
  cloudApp->faults().setOffline(false);
  // One refused record does not hold up those behind it: Ravi was saved first and stays, while
  // Babu is sent and leaves the list.
  ASSERT_TRUE(spinUntil([&] { return service().pendingStaff(kSchool).size() == 1; }));
  EXPECT_EQ(names(service().pendingStaff(kSchool)), QStringList{"Ravi"});
  ASSERT_TRUE(staffDoc(babu.id));
  EXPECT_EQ(staffDoc(babu.id)->value("mobile"), cloud::Value("9000000001"));
  EXPECT_FALSE(staffDoc(babu.id)->contains("createdAt"));  // made through the pending list
  EXPECT_FALSE(staffDoc(ravi));

  // Lifting the refusal sends nothing by itself; Ravi waits until the next live list. Code 9 is
  // used for the added member so that it does not collide with codes 1 to 3.
  refuseStaffWrites([](const cloud::DocumentChange&) { return false; });
  addStaff("a2", member("Zoya", code(9)).toFirestore());  // any change brings a live list
  ASSERT_TRUE(spinUntil([&] { return service().pendingStaff(kSchool).isEmpty(); }));
  EXPECT_TRUE(staffDoc(ravi));
  // The first listener has been attached throughout, offline time included, and its latest list
  // now holds the sent records and the added one.
  ASSERT_TRUE(spinUntil([&] { return names(seen.last()) == QStringList({"Asha", "Babu", "Ravi", "Zoya"}); }));
  // The emptied pending list is still stored, and as one text rather than as a list of records.
  EXPECT_EQ(settings().get(StaffFirestoreService::pendingKey(kSchool)).typeId(), QMetaType::QString);
}

TEST_F(StaffFirestoreServiceTest, ANewRecordTakesTheNextCodeWhenItsOwnIsTaken) {
  addStaff("a1", member("Asha", code(1)).toFirestore());
  addStaff("a2", member("Babu", code(2)).toFirestore());
  // Code 2 belongs to Babu, so the save moves on to 3, the number after the highest stored.
  // Employee id and QR payload were built from the old code and must change with it, or they would
  // point to Babu.
  StaffProfile late = member("Ravi", code(2));
  late.qrPayload = code(2);
  const QString id = await(service().saveStaff(late));
  const std::optional<cloud::Map> doc = staffDoc(id);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->value("staffIdCode"), cloud::Value(code(3)));
  EXPECT_EQ(doc->value("employeeId"), cloud::Value(QString(code(3)).remove('-')));
  EXPECT_EQ(doc->value("qrPayload"), cloud::Value(code(3)));
  EXPECT_TRUE(doc->contains("createdAt"));
  // Saving adds the one record to the cache. The two others were put straight on the server and no
  // list has been read yet, so they are not in it.
  EXPECT_EQ(codes(service().cachedStaff(kSchool)), QStringList{code(3)});

  // A pending record whose code was stored meanwhile draws again when it is sent.
  signInAs("principal");
  cloudApp->faults().setOffline(true);
  // Offline the code cannot be compared with the stored ones, so Meena waits with code 4. Zoya
  // then takes it on the server, and the sending step has to find that out.
  const QString waiting = await(service().saveStaff(member("Meena", code(4))));
  cloudApp->faults().setOffline(false);
  addStaff("a4", member("Zoya", code(4)).toFirestore());
  kit::BroadcastStream<QList<StaffProfile>> stream = service().watchStaff(kSchool);
  // The listener ignores what it gets but is needed: the live list it starts is what sends the
  // waiting record.
  kit::Subscription sub = stream.listen([](const QList<StaffProfile>&) {});
  ASSERT_TRUE(spinUntil([&] { return staffDoc(waiting).has_value(); }));
  EXPECT_EQ(staffDoc(waiting)->value("staffIdCode"), cloud::Value(code(5)));
}

TEST_F(StaffFirestoreServiceTest, LocalListsAreSealedAndUnreadableOnesAreEmpty) {
  StaffProfile asha = member("Asha", code(1));
  asha.aadhaar = "998877665544";
  asha.address = "12 Gandhi Marg";
  const QString id = await(service().saveStaff(asha));
  const QString stored = settings().get(StaffFirestoreService::cacheKey(kSchool)).toString();
  EXPECT_FALSE(stored.contains("Asha"));
  const QString plain = SyncPayloadCrypto::openText(queueKey(), stored);
  // The opened text is a JSON array whose first object begins with the id.
  EXPECT_TRUE(plain.startsWith(R"([{"id":")" + id));
  // Shows that the number really is in the sealed text, without which the search of the files
  // below would prove nothing.
  EXPECT_TRUE(plain.contains("998877665544"));
  // Neither the box's file nor its journal holds the number.
  for (const char* suffix : {"", "-wal"}) {
    QFile file(QDir(kit::BoxStore::instance().directory()).filePath(kit::BoxStore::fileName() + suffix));
    // The journal file need not exist, so a file that does not open is skipped.
    if (!file.open(QIODevice::ReadOnly)) continue;
    EXPECT_FALSE(file.readAll().contains("998877665544")) << suffix;
  }

  const QByteArray otherKey(SyncPayloadCrypto::kKeyBytes, 'k');
  const QString cacheKey = StaffFirestoreService::cacheKey("school_002");
  // Five values that must each read as an empty list: bare text, sealed text that is no JSON, a
  // sealed list with one bad record, a list sealed with another key, and good JSON that was never
  // sealed. Unlike a cloud read, which drops just the bad document, one bad record here voids the
  // whole list.
  for (const QString& value :
       {QStringLiteral("not json"), SyncPayloadCrypto::sealText(queueKey(), "not json"),
        SyncPayloadCrypto::sealText(queueKey(), R"([{"name":"Ravi"},{"name":5}])"),
        SyncPayloadCrypto::sealText(otherKey, plain), QStringLiteral(R"([{"name":"Ravi"}])")}) {
    settings().put(cacheKey, value);
    EXPECT_TRUE(service().cachedStaff("school_002").isEmpty()) << value.toStdString();
  }
  // The counterpart to the cases above: the JSON refused unsealed is read once it is sealed with
  // the right key.
  settings().put(cacheKey, SyncPayloadCrypto::sealText(queueKey(), R"([{"name":"Ravi"}])"));
  EXPECT_EQ(names(service().cachedStaff("school_002")), QStringList{"Ravi"});
}

TEST_F(StaffFirestoreServiceTest, WithoutTheKeyNothingIsWrittenLocally) {
  // Stands for a list already waiting. Without the key it cannot be opened, so writing a new one
  // over it would lose the records in it.
  settings().put(StaffFirestoreService::pendingKey(kSchool), "sealed before");
  store->failReads("the keyring is locked");
  cloudApp->faults().setOffline(true);
  // The save still succeeds and returns an id, although the record reaches neither the cloud nor a
  // local list.
  const QString id = await(service().saveStaff(member("Asha", code(1))));
  EXPECT_FALSE(id.isEmpty());
  EXPECT_EQ(settings().get(StaffFirestoreService::pendingKey(kSchool)).toString(), "sealed before");
  EXPECT_FALSE(settings().get(StaffFirestoreService::cacheKey(kSchool)).isValid());
  // With the cloud offline and no cache the answer is an empty list and not an exception.
  EXPECT_TRUE(await(service().fetchStaff(kSchool)).isEmpty());
  // Once the key reads, the lists work again.
  store->failReads(std::nullopt);
  await(service().saveStaff(member("Babu", code(2))));
  // Asha was never queued, so Babu is alone. The placeholder text does not open as a sealed list,
  // counts as empty and is now replaced.
  EXPECT_EQ(names(service().pendingStaff(kSchool)), QStringList{"Babu"});
}

TEST_F(StaffFirestoreServiceTest, ARefusedDeleteLeavesTheCacheAndReachesTheCaller) {
  signInAs("principal");
  addStaff("a1", member("Asha", code(1)).toFirestore());
  addStaff("a2", member("Babu", code(2)).toFirestore());
  ASSERT_EQ(await(service().fetchStaff(kSchool)).size(), 2);
  // A change without an after state is a deletion, so Asha's document can still be written but not
  // removed.
  refuseStaffWrites([](const cloud::DocumentChange& c) { return !c.after && c.path.endsWith("a1"); });
  EXPECT_THROW(await(service().deleteStaff(kSchool, "a1")), cloud::CloudException);
  // The two sides differ after the refusal: Asha has left the cache while her document is still
  // stored.
  EXPECT_EQ(names(service().cachedStaff(kSchool)), QStringList{"Babu"});
  EXPECT_TRUE(staffDoc("a1"));
  // A rollback counts what it could delete; a missing document deletes fine.
  EXPECT_EQ(await(service().rollbackImportBatch(kSchool, {"a1", "a2", "gone"})), 2);
  EXPECT_FALSE(staffDoc("a2"));
}

// A deleted staff member's login must not sign in any more; a login the server could not remove leaves
// the record, so the deletion can be tried again.
TEST_F(StaffFirestoreServiceTest, DeletingAStaffMemberRemovesTheirLogin) {
  StaffProfile asha = member("Asha", code(1));
  addStaff("a1", asha.toFirestore());
  addStaff("b1", member("Babu", code(2)).toFirestore());  // never given a login
  const QVariantMap made = await(read(cloudFunctionsServiceProvider)
                                     .provisionStaffBulkImportLogins(
                                         kSchool, {QVariantMap{{"staffId", "a1"},
                                                               {"employeeId", asha.employeeId},
                                                               {"staffIdCode", asha.staffIdCode},
                                                               {"name", asha.name},
                                                               {"kind", "staff"}}}));
  ASSERT_EQ(made.value("provisioned").toInt(), 1);
  // The address is built from the employee id and the school, so the record must carry the same
  // employee id the login was made with for the deletion to find it.
  const QString address = staffLoginAddress(asha.employeeId, kSchool);
  const QString password = made.value("temporaryPassword").toString();
  ASSERT_TRUE(cloudApp->identityAdmin()->findByEmail(address));

  ASSERT_EQ(await(service().fetchStaff(kSchool)).size(), 2);
  // One failure is armed, and it hits the deletion's first request. Login and record both survive,
  // so the same call can be repeated below once the fault is used up.
  cloudApp->faults().failNext("unavailable", 1, "server down");
  EXPECT_THROW(await(service().deleteStaff(kSchool, "a1")), std::exception);
  EXPECT_TRUE(staffDoc("a1"));
  EXPECT_TRUE(cloudApp->identityAdmin()->findByEmail(address));

  await(service().deleteStaff(kSchool, "a1"));
  EXPECT_FALSE(staffDoc("a1"));
  EXPECT_FALSE(cloudApp->identityAdmin()->findByEmail(address));

  // Having no login to remove is not a failure, so the record goes at the first try.
  await(service().deleteStaff(kSchool, "b1"));
  EXPECT_FALSE(staffDoc("b1"));
  // The password is the one that was handed out, so the sign-in fails because the account is gone
  // and not because of a wrong password.
  EXPECT_THROW(await(cloudApp->auth().signInWithEmailAndPassword(address, password)), std::exception);
}

TEST_F(StaffFirestoreServiceTest, BulkCreationNumbersRowsAfterTheStoredCodes) {
  signInAs("principal");
  addStaff("a1", member("Asha", code(4)).toFirestore());
  QList<StaffImportRow> rows;
  for (int i = 1; i <= 3; ++i) {
    StaffImportRow row;
    row.rowIndex = i;
    // Rows 1 and 2 are teachers and row 3 is other staff. The kind decides whether the designation
    // counts: a clerk's designation on a teacher row is ignored, while Lab Assistant on row 3
    // becomes the stored type.
    row.kind = i == 3 ? PersonnelImportKind::staff : PersonnelImportKind::teacher;
    row.name = QStringLiteral(" Row %1 ").arg(i);
    row.employeeId = QStringLiteral("E%1").arg(i);
    row.designation = i == 3 ? "Lab Assistant" : "Office Clerk";
    // Row 1 has the year first and is read as a date. The other order is not read; such a row is
    // still created, with a null joining date.
    row.joiningDate = i == 1 ? "2020/06/15" : "15/06/2020";
    row.salary = 25000;
    rows << row;
  }
  // The highest stored code is 4, so the three rows get 5, 6 and 7. The prefix in small letters
  // gives the same codes as SCH.
  const StaffBulkCreateResult all = await(service().bulkCreateStaff("b1", rows, "sch", kSchool));
  ASSERT_EQ(all.created, 3);
  EXPECT_EQ(all.records[0].staffIdCode, code(5));
  EXPECT_EQ(all.records[2].staffIdCode, code(7));
  const std::optional<cloud::Map> first = staffDoc(all.records[0].staffId);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->value("type"), cloud::Value("teacher"));  // a teacher row, whatever its designation
  EXPECT_EQ(first->value("name"), cloud::Value("Row 1"));
  EXPECT_EQ(first->value("importBatchId"), cloud::Value("b1"));
  EXPECT_EQ(first->value("qrPayload"), cloud::Value(code(5)));
  EXPECT_EQ(first->value("salary"), cloud::Value(25000.0));
  EXPECT_EQ(first->value("joiningDate"),
            cloud::Value(cloud::Timestamp::fromMicros(kit::LocalDateTime(2020, 6, 15).toUtcMicros())));
  const std::optional<cloud::Map> third = staffDoc(all.records[2].staffId);
  EXPECT_EQ(third->value("type"), cloud::Value("labAssistant"));
  EXPECT_TRUE(third->value("joiningDate").isNull());

  // A failed row draws no number.
  for (const auto& r : all.records)
    await(cloudApp->serverFirestore().doc("schools/school_001/staff/" + r.staffId).remove());
  // With the first batch deleted, numbering starts at 5 again. Row 1 takes 5, row 2 is refused,
  // and row 3 takes 6 and not 7. The employee id identifies the row because its document id is not
  // known beforehand; a deletion has no after state, so that is tested first.
  refuseStaffWrites([](const cloud::DocumentChange& c) {
    return c.after && c.after->value("employeeId") == cloud::Value("E2");
  });
  const StaffBulkCreateResult some = await(service().bulkCreateStaff("b2", rows, "SCH", kSchool));
  EXPECT_EQ(some.created, 2);
  EXPECT_EQ(some.failed, 1);
  ASSERT_EQ(some.errors.size(), 1);
  // The message names the row and its employee id ahead of the reason, so the failed line can be
  // found in the imported file.
  EXPECT_TRUE(some.errors[0].startsWith("Row 2 (E2): ")) << some.errors[0].toStdString();
  EXPECT_EQ(some.records[1].staffIdCode, code(6));
}

TEST_F(StaffFirestoreServiceTest, PresenceOfADayIsOneDocumentPerMember) {
  const kit::LocalDateTime morning(2026, 3, 5, 9);
  await(service().markAttendance(kSchool, {.staffId = "abc123", .staffName = "Asha", .date = morning}));
  // Two hours later is still the same day, so this mark falls on the same document and replaces
  // the earlier presence.
  await(service().markAttendance(
      kSchool,
      {.staffId = "abc123", .staffName = "Asha", .date = morning + std::chrono::hours(2), .present = false}));
  const cloud::QuerySnapshot docs =
      await(cloudApp->serverFirestore().collection("schools/school_001/staff_attendance").get());
  ASSERT_EQ(docs.size(), 1);
  // The id joins the staff id and the day without leading zeros, 2026-3-5 and not 2026-03-05.
  // Another way of writing the day would give a second document for it.
  EXPECT_EQ(docs.docs()[0].id(), "abc123_2026-3-5");
  EXPECT_EQ(docs.docs()[0].data().keys(), (QStringList{"staffId", "staffName", "date", "present", "note"}));
  const QList<StaffAttendance> day = await(service().fetchAttendance(kSchool, morning));
  ASSERT_EQ(day.size(), 1);
  EXPECT_FALSE(day[0].present);
  EXPECT_TRUE(await(service().fetchAttendance(kSchool, morning.addDays(1))).isEmpty());
}

TEST_F(StaffFirestoreServiceTest, LoginsOnlyForTheSchoolsAdministrators) {
  CloudFunctionsService& functions = read(cloudFunctionsServiceProvider);
  const auto entry = [](const char* staffId, const char* employeeId, const char* kind) {
    return QVariantMap{{"staffId", staffId},
                       {"employeeId", employeeId},
                       {"staffIdCode", "x"},
                       {"name", "Asha"},
                       {"kind", kind}};
  };
  signInAs("teacher", "t@school.in");
  // A caller without the right gets an answer with nothing provisioned, not an exception, so
  // callers have to look at the count.
  EXPECT_EQ(await(functions.provisionStaffBulkImportLogins(kSchool, {entry("s1", "E1", "teacher")}))
                .value("provisioned")
                .toInt(),
            0);

  signInAs("principal", "p@school.in");
  // Being a principal is not enough: the role holds for the caller's own school, and this call
  // names another one.
  EXPECT_EQ(await(functions.provisionStaffBulkImportLogins("school_002", {entry("s1", "E1", "teacher")}))
                .value("provisioned")
                .toInt(),
            0);
  const QVariantMap one =
      await(functions.provisionStaffBulkImportLogins(kSchool, {entry("s1", "ABCSTF20260001", "teacher")}));
  EXPECT_EQ(one.value("provisioned").toInt(), 1);
  const QString password = one.value("temporaryPassword").toString();
  EXPECT_GE(password.size(), 12);
  // The employee id is in small letters in the address, although it was given in capitals.
  const std::optional<cloud::User> login =
      cloudApp->identityAdmin()->findByEmail("abcstf20260001@school_001.staff.local");
  ASSERT_TRUE(login);
  const cloud::Map profile = await(cloudApp->serverFirestore().doc("users/" + login->uid).get()).data();
  EXPECT_EQ(profile.value("role"), cloud::Value("teacher"));
  // The handed-out password is temporary, so the profile marks it to be changed.
  EXPECT_EQ(profile.value("mustChangePassword"), cloud::Value(true));
  EXPECT_EQ(profile.value("schoolId"), cloud::Value(kSchool));

  // Several at once: each login in the list, none twice, other staff with no school role, and an
  // employee id that would change the address refused.
  const QVariantMap many = await(functions.provisionStaffBulkImportLogins(
      kSchool, {entry("s2", "PEON1", "staff"), entry("s1", "ABCSTF20260001", "teacher"),
                entry("s3", "x@evil.in", "staff")}));
  // One login is made, for s2. The member s1 already has one and s3 has an employee id with an at
  // sign, so both are listed as failed.
  EXPECT_EQ(many.value("provisioned").toInt(), 1);
  // One login was made here as in the single call, yet there is no password at the top of the
  // answer: three entries were sent, and the new login is in the list instead.
  EXPECT_FALSE(many.contains("temporaryPassword"));
  EXPECT_EQ(many.value("logins").toList().size(), 1);
  EXPECT_EQ(many.value("failed").toList().size(), 2);
  const std::optional<cloud::User> peon =
      cloudApp->identityAdmin()->findByEmail("peon1@school_001.staff.local");
  ASSERT_TRUE(peon);
  EXPECT_EQ(peon->claims.value("role"), cloud::Value("publicUser"));
}

}  // namespace
