/*
 * Follows the creation of a school together with its principal's account, from the session check
 * to the server's answer or the offline queue. The order the tests pin down is: check the
 * session's role, check the UDISE code, draw a number from the counter, call the server function,
 * and queue the school if the server cannot be reached. Session role and server account are set
 * separately, so either side's refusal can be provoked alone. Other tests swap the server function
 * for a fixed failure or answer, or queue database faults that are used up call by call.
 */
#include "core/admin/domain/state_error.h"
#include "core/database/sqlite/app_database.h"
#include "core/functions/cloud_functions_service.h"
#include "core/school_context/data/school_firestore_service.h"
#include "core/school_context/data/school_onboarding_service.h"
#include "core/sync/sync_queue_service.h"
#include "kit/date_time.h"
#include "kit/sqlite.h"

#include "cloud/auth.h"
#include "cloud/cloud_app.h"
#include "cloud/fault_injector.h"
#include "cloud/firestore.h"
#include "cloud/functions.h"

#include "support/app_test_device.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

using lumora::test::await;

namespace {

// The service over the device's embedded cloud and sync queue, with the session's user set by the test
// and the cloud identity signed in as the account the server checks.
class SchoolOnboardingTest : public lumora::test::AppTestDevice {
 protected:
  // The base SetUp goes first because it provides `cloudApp`, and the onboarding service comes
  // last because it is built from the other two. Clearing the queue is needed since tests count
  // its rows.
  void SetUp() override {
    AppTestDevice::SetUp();
    m_schools = std::make_unique<SchoolFirestoreService>(cloudApp->firestore(), [this] { return m_user; });
    m_functions = std::make_unique<CloudFunctionsService>(*cloudApp);
    m_service = std::make_unique<SchoolOnboardingService>(*m_schools, *m_functions, cloudApp->firestore(),
                                                          read(syncQueueServiceProvider));
    // The local database outlives one test.
    await(read(appDatabaseProvider).database())->exec("DELETE FROM sync_queue");
  }

  // Signs the cloud identity in as a new account of `serverRole` and lets the session report `sessionRole`.
  void signIn(const QString& serverRole, UserRole sessionRole = UserRole::superAdmin) {
    // The address is derived from the role, so a test that needs two accounts has to give them
    // different roles.
    const QString email = serverRole + "@lumora.in";
    const QString uid = addAccount(email, "secret1", serverRole);
    await(cloudApp->auth().signInWithEmailAndPassword(email, "secret1"));
    AppUser user;
    user.uid = uid;
    user.name = "Meera";
    user.role = sessionRole;
    m_user = user;
  }

  static School newSchool() {
    School s;
    // The id and code set here must not survive: creation assigns its own, such as sch000001 and
    // SCH000001.
    s.id = "ignored";
    s.schoolCode = "IGNORED";
    s.name = "Govt Sr Sec School Rampur";
    s.udiseCode = "09120000001";
    s.village = "Rampur";
    s.state = "Uttar Pradesh";
    s.principalName = "Asha Verma";
    s.principalMobile = "9876543210";
    s.schoolPhone = "0522-123456";
    s.ngoId = "ngo_1";
    return s;
  }

  SchoolOnboardingResult create(const School& school = newSchool(), const QString& email = "asha@school.in") {
    return await(m_service->createSchoolWithPrincipal("Meera", m_user ? m_user->uid : "", school, email));
  }
  // Only a StateError is turned into text. Any other exception leaves this helper and fails the
  // test, so an unexpected error type cannot pass as a refusal.
  QString failureOf(const School& school = newSchool(), const QString& email = "asha@school.in") {
    try {
      create(school, email);
    } catch (const StateError& e) {
      return e.message();
    }
    return "no failure";
  }

  std::optional<qint64> counter() {
    const auto v = await(cloudApp->serverFirestore().doc("meta/school_counter").get()).get("value");
    // Keeps "no number was ever drawn" apart from a counter that stands at zero.
    if (!v) return std::nullopt;
    return v->toInt();
  }
  void setCounter(qint64 value) {
    await(cloudApp->serverFirestore().doc("meta/school_counter").set(cloud::Map{{"value", value}}));
  }

  std::vector<SyncQueueEntry> queueRows() {
    kit::sql::Database* db = await(read(appDatabaseProvider).database());
    std::vector<SyncQueueEntry> out;
    const QStringList& columns = SyncQueueEntry::columns();
    // Columns are selected by name in the order of `columns`, so `row[i]` belongs to `columns[i]`.
    // Sorting by rowid lists the entries as they were inserted.
    for (const QVariantList& row :
         db->rows("SELECT " + columns.join(", ") + " FROM sync_queue ORDER BY rowid")) {
      QVariantMap map;
      for (int i = 0; i < columns.size(); ++i) map.insert(columns[i], row[i]);
      out.push_back(SyncQueueEntry::fromMap(map));
    }
    return out;
  }

  // The server's answer to the school call is replaced by `failure`.
  void serverFails(const cloud::CloudException& failure) {
    // `failure` is captured by value because the handler stays registered after this helper has
    // returned.
    cloudApp->functions().registerHandler(
        "createSchoolWithPrincipal",
        [failure](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> {
          throw failure;
          // Never reached, but it makes the lambda a coroutine. Without it the exception would be
          // thrown by the call itself instead of through the returned task.
          co_return cloud::Map{};
        });
  }
  void serverAnswers(const cloud::Map& answer) {
    cloudApp->functions().registerHandler(
        "createSchoolWithPrincipal",
        [answer](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> {
          co_return answer;
        });
  }

  std::optional<AppUser> m_user;
  std::unique_ptr<SchoolFirestoreService> m_schools;
  std::unique_ptr<CloudFunctionsService> m_functions;
  std::unique_ptr<SchoolOnboardingService> m_service;
};

// At least 12 characters with a capital, a small letter, a digit and something that is none of
// these.
bool strongPassword(const QString& p) {
  return p.size() >= 12 && p.contains(QRegularExpression("[A-Z]")) &&
         p.contains(QRegularExpression("[a-z]")) && p.contains(QRegularExpression("[0-9]")) &&
         p.contains(QRegularExpression("[^A-Za-z0-9]"));
}

}  // namespace

TEST_F(SchoolOnboardingTest, TheServerCreatesTheSchoolAndThePrincipalWhoCanSignIn) {
  signIn("superAdmin");
  // Console output is captured so the test can check both the progress messages and that the
  // temporary password is not among them.
  testing::internal::CaptureStdout();
  const SchoolOnboardingResult r = create();
  const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());

  // With no counter document the first number is 1. It is padded to six digits for the code, put
  // in small letters for the id, and the id is appended to "principal_" for the login.
  EXPECT_EQ(r.schoolCode, "SCH000001");
  EXPECT_EQ(r.schoolId, "sch000001");
  EXPECT_EQ(r.principalLoginId, "principal_sch000001");
  EXPECT_EQ(r.principalEmail, "asha@school.in");
  EXPECT_FALSE(r.savedOffline);
  EXPECT_TRUE(strongPassword(r.temporaryPassword)) << r.temporaryPassword.toStdString();
  EXPECT_EQ(r.temporaryPassword.size(), 16);
  EXPECT_EQ(counter(), 1);
  EXPECT_TRUE(queueRows().empty());

  EXPECT_TRUE(console.contains("[SchoolOnboarding] Creating Principal Account via Cloud Function"));
  EXPECT_TRUE(console.contains("[SchoolOnboarding] Cloud Function success — schoolId=sch000001"));
  EXPECT_FALSE(console.contains(r.temporaryPassword));

  const std::optional<School> school = await(m_schools->getSchool("sch000001"));
  ASSERT_TRUE(school);
  EXPECT_EQ(school->schoolCode, "SCH000001");
  EXPECT_EQ(school->principalEmail, "asha@school.in");
  EXPECT_EQ(school->principalLoginId, "principal_sch000001");
  EXPECT_EQ(school->createdByUid, m_user->uid);
  EXPECT_EQ(school->schoolPhone, "0522-123456");
  EXPECT_TRUE(school->createdAt.has_value());

  // The administrator has to be signed out first; signing in with the returned password then
  // proves that the account really exists with it.
  cloudApp->auth().signOut();
  const cloud::User principal =
      await(cloudApp->auth().signInWithEmailAndPassword("asha@school.in", r.temporaryPassword));
  const cloud::Map profile = await(cloudApp->serverFirestore().doc("users/" + principal.uid).get()).data();
  EXPECT_EQ(profile.value("role").toString(), "principal");
  EXPECT_EQ(profile.value("status").toString(), "approved");
  EXPECT_EQ(profile.value("schoolId").toString(), "sch000001");
  // The password is temporary, so the profile demands a change, and the password itself must not
  // be stored in the profile.
  EXPECT_EQ(profile.value("mustChangePassword"), cloud::Value(true));
  EXPECT_FALSE(profile.contains("temporaryPassword"));
}

TEST_F(SchoolOnboardingTest, CodesCountOnFromTheCounterAndNeverRepeat) {
  signIn("superAdmin");
  // Six digits are a minimum width and not a limit: 999999 + 1 gives the seven digits of
  // SCH1000000.
  setCounter(999999);
  const SchoolOnboardingResult big = create();
  EXPECT_EQ(big.schoolCode, "SCH1000000");
  EXPECT_EQ(big.schoolId, "sch1000000");

  // Two administrators at once: the counter's transaction gives each a number of its own.
  School other = newSchool();
  // Both calls need UDISE codes of their own, or the uniqueness check could refuse one before the
  // counter comes into play.
  other.udiseCode = "09120000002";
  auto first = m_service->createSchoolWithPrincipal("Meera", m_user->uid, other, "one@school.in");
  other.udiseCode = "09120000003";
  auto second = m_service->createSchoolWithPrincipal("Meera", m_user->uid, other, "two@school.in");
  // Both creations were started before either is awaited, so they can overlap. Which one gets the
  // lower number is not fixed, hence the comparison as sets.
  const SchoolOnboardingResult a = await(std::move(first));
  const SchoolOnboardingResult b = await(std::move(second));
  EXPECT_NE(a.schoolCode, b.schoolCode);
  EXPECT_EQ(QSet<QString>({a.schoolCode, b.schoolCode}), QSet<QString>({"SCH1000001", "SCH1000002"}));
  EXPECT_NE(a.temporaryPassword, b.temporaryPassword);
  EXPECT_EQ(counter(), 1000002);
}

TEST_F(SchoolOnboardingTest, AnUnreachableServerQueuesTheSchoolWithEveryField) {
  signIn("superAdmin");
  // What the embedded backend answers for a function that is not deployed.
  serverFails(cloud::CloudException("not-found", "HTTP 404", 404, "Function not found"));
  testing::internal::CaptureStdout();
  const SchoolOnboardingResult r = create();
  const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());

  EXPECT_TRUE(r.savedOffline);
  // The counter could still be read, so the queued school gets a regular number rather than an
  // offline one.
  EXPECT_EQ(r.schoolCode, "SCH000001");
  EXPECT_TRUE(console.contains("[SchoolOnboarding] Cloud Function unavailable — queueing school offline"));
  EXPECT_TRUE(console.contains("[SchoolOnboarding] School queued offline — SCH000001"));
  EXPECT_FALSE(console.contains(r.temporaryPassword));

  const std::vector<SyncQueueEntry> rows = queueRows();
  ASSERT_EQ(rows.size(), 1u);
  const SyncQueueEntry& row = rows.front();
  EXPECT_EQ(row.entityType, SyncEntityType::school);
  EXPECT_EQ(row.operation, SyncOperation::create);
  EXPECT_EQ(row.entityId, "sch000001");
  EXPECT_EQ(row.schoolId, "sch000001");
  EXPECT_EQ(static_cast<int>(row.priority), 2);
  EXPECT_EQ(row.status, SyncRecordStatus::pending);
  // The stored payload has to be two non-empty parts around a single colon. Plain JSON with
  // several fields would contain more colons and fail the match.
  EXPECT_TRUE(QRegularExpression("^[^:]+:[^:]+$").match(row.payloadJson).hasMatch())
      << row.payloadJson.toStdString();
  EXPECT_FALSE(row.payloadJson.contains(r.temporaryPassword));

  const kit::OrderedMap payload = await(read(syncQueueServiceProvider).decryptedPayload(row));
  // The payload keeps its keys in order, and the first three are checked as a sample of that.
  EXPECT_EQ(payload.keys().mid(0, 3), (QStringList{"schoolCode", "name", "schoolType"}));
  const struct {
    const char* key;
    QVariant value;
  } fields[] = {
      {"schoolCode", "SCH000001"},
      {"name", "Govt Sr Sec School Rampur"},
      {"udiseCode", "09120000001"},
      {"village", "Rampur"},
      {"principalMobile", "9876543210"},
      {"principalEmail", "asha@school.in"},
      {"principalLoginId", "principal_sch000001"},
      {"schoolPhone", "0522-123456"},
      {"ngoId", "ngo_1"},
      {"codePrefix", "SCH"},
      {"status", "active"},
      {"active", true},
      {"profileComplete", false},
      {"createdByName", "Meera"},
      {"createdByUid", m_user->uid},
      {"temporaryPassword", r.temporaryPassword},
      {"savedOffline", true},
  };
  // The password belongs in the decrypted payload: it must be the one already shown to the
  // administrator, or the login handed out would not match the queued record.
  for (const auto& f : fields) EXPECT_EQ(payload.value(f.key), f.value) << f.key;
  // The time is stored as text that can be parsed strictly, since the payload is JSON and not a
  // cloud document.
  EXPECT_TRUE(kit::LocalDateTime::parseStrict(payload.value("updatedAt").toString()).has_value());
  EXPECT_GE(payload.value("temporaryPassword").toString().size(), 12);
  // The id travels in the row's `entityId` and is not repeated in the payload.
  EXPECT_FALSE(payload.contains("id"));
}

TEST_F(SchoolOnboardingTest, OnlyAnUnreachableServerQueuesTheSchoolAndARefusalIsAStateError) {
  signIn("superAdmin");
  // The error code alone does not decide. "not-found" with 404 queues the school in the test
  // above, while "not-found" with 200 is an answer from the function and therefore a refusal.
  const struct {
    cloud::CloudException failure;
    bool queued;
  } cases[] = {
      {cloud::CloudException("unavailable", "socket closed"), true},  // passed through: no answer
      {cloud::CloudException("deadline-exceeded", "slow", 504), true},
      {cloud::CloudException("unavailable", "maintenance", 503), true},
      {cloud::CloudException("permission-denied", "No rights", 403), false},
      {cloud::CloudException("invalid-argument", "schoolData must be a map", 400), false},
      {cloud::CloudException("not-found", "No such NGO", 200), false},
  };
  size_t rows = 0;
  int n = 0;
  for (const auto& c : cases) {
    serverFails(c.failure);
    School s = newSchool();
    // Each round uses a new code, 09120000101 to 09120000106, so the uniqueness check cannot
    // interfere with the failure under test.
    s.udiseCode = QString("0912000010%1").arg(++n);
    if (c.queued) {
      EXPECT_TRUE(create(s).savedOffline) << c.failure.message().toStdString();
      ++rows;
    } else {
      EXPECT_EQ(failureOf(s), "createSchoolWithPrincipal failed: " + c.failure.message());
    }
    // The count grows by one for an unreachable server and stays put for a refusal, ending at
    // three rows.
    EXPECT_EQ(queueRows().size(), rows) << c.failure.message().toStdString();
  }
}

TEST_F(SchoolOnboardingTest, WithoutAnIdTokenTheSchoolWaitsInTheQueue) {
  AppUser offlineAdmin;  // an offline session: the cloud identity has nobody signed in
  offlineAdmin.uid = "u-offline";
  offlineAdmin.role = UserRole::superAdmin;
  m_user = offlineAdmin;
  // The session alone satisfies the role check, so the creation gets as far as the server call and
  // is queued there instead of being refused.
  const SchoolOnboardingResult r = create();
  EXPECT_TRUE(r.savedOffline);
  ASSERT_EQ(queueRows().size(), 1u);
}

TEST_F(SchoolOnboardingTest, TheServerRefusesWhatItMustAndNothingIsQueued) {
  // The session says super administrator, the server knows a principal.
  signIn("principal", UserRole::superAdmin);
  // The session's role lets the call through, so this message comes from the server's check of the
  // account.
  EXPECT_EQ(failureOf(), "createSchoolWithPrincipal failed: Only a super administrator may create schools");
  EXPECT_TRUE(queueRows().empty());

  cloudApp->auth().signOut();
  signIn("superAdmin");
  await(cloudApp->serverFirestore().doc("schools/sch000003").set(cloud::Map{{"name", "Taken"}}));
  // The next number is 3, which leads to the id sch000003 that was just taken.
  setCounter(2);
  EXPECT_TRUE(failureOf().contains("already-exists"));
  School s = newSchool();
  s.udiseCode = "09120000009";
  // This creation succeeds, which shows that the refused attempt still used up number 3. It also
  // registers the address that the next attempt tries to reuse.
  create(s, "taken@school.in");
  s.udiseCode = "09120000010";
  EXPECT_EQ(failureOf(s, "taken@school.in"),
            "createSchoolWithPrincipal failed: already-exists: e-mail already registered");
  EXPECT_TRUE(queueRows().empty());
  // The refused creation must not have overwritten the school that held the id.
  EXPECT_EQ(await(cloudApp->serverFirestore().doc("schools/sch000003").get()).data().value("name").toString(),
            "Taken");
}

TEST_F(SchoolOnboardingTest, APrincipalGetsAStateErrorAndNothingIsDrawnOrQueued) {
  signIn("principal", UserRole::principal);
  EXPECT_EQ(failureOf(), "केवल Super Admin");
  // The role check comes before the counter, so a refused user does not even cause the counter
  // document to be created.
  EXPECT_EQ(counter(), std::nullopt);
  EXPECT_TRUE(queueRows().empty());
}

TEST_F(SchoolOnboardingTest, AUdiseCodeOfALiveSchoolStopsCreationButADeletedOneDoesNot) {
  signIn("superAdmin");
  await(cloudApp->serverFirestore()
            .doc("schools/old")
            .set(cloud::Map{{"udiseCode", "09120000001"}, {"status", "deleted"}}));
  // The first creation passes because the code's only holder is deleted. It then becomes a live
  // holder itself, so the same call is refused the second time.
  EXPECT_FALSE(create().savedOffline);
  EXPECT_EQ(failureOf(), "यह UDISE पहले से पंजीकृत है");
  // Still 1: the uniqueness check runs before a number is drawn, so a refused duplicate leaves no
  // gap in the codes.
  EXPECT_EQ(counter(), 1);

  // A check that cannot be made is no reason to stop.
  cloudApp->faults().failNext("permission-denied", 1, "rules");
  School s = newSchool();
  // A code that a live school holds. Only the failed check lets this creation through, and the new
  // e-mail keeps the account from being refused as already registered.
  s.udiseCode = "09120000001";
  testing::internal::CaptureStdout();
  EXPECT_NO_THROW(create(s, "second@school.in"));
  const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());
  EXPECT_TRUE(console.contains("[SchoolOnboarding] UDISE check failed: permission-denied rules"));
  EXPECT_TRUE(console.contains("[SchoolOnboarding] Desktop — continuing save despite UDISE check failure"));
}

TEST_F(SchoolOnboardingTest, ARefusedCounterGivesAnOfflineCodeNotYetTakenOtherCounterFailuresStop) {
  kit::ScopedFakeClock clock;
  // The clock is fixed because the offline code comes from the time: the last eight digits of
  // 1767225600123 are 25600123. That id is occupied below, so the next one up, 25600124, is
  // expected.
  clock.clock.setNowMicros(1'767'225'600'123'000);  // 1767225600123 ms
  signIn("superAdmin");
  await(cloudApp->serverFirestore().doc("schools/sch25600123").set(cloud::Map{{"name", "Taken"}}));
  // The first database call is the UDISE check; the counter's transaction begins with the second.
  serverFails(cloud::CloudException("unavailable", "down", 503));
  cloudApp->faults().failNext("permission-denied", 2, "Missing or insufficient permissions.");
  const SchoolOnboardingResult r = create();
  EXPECT_EQ(r.schoolCode, "SCH25600124");
  EXPECT_EQ(r.schoolId, "sch25600124");
  EXPECT_TRUE(r.savedOffline);

  // The UDISE check and then each of the transaction's five attempts.
  cloudApp->faults().failNext("aborted", 6, "Too much contention");
  School s = newSchool();
  s.udiseCode = "09120000003";
  // Contention is not a refusal of rights, so no offline code is made up and the error reaches the
  // caller with its own text. The single queued row is left over from the first creation.
  EXPECT_EQ(failureOf(s), "Too much contention");
  EXPECT_EQ(queueRows().size(), 1u);
}

TEST_F(SchoolOnboardingTest, AnEmptyAnswerKeepsTheLocalValuesAndAGivenOneReplacesThem) {
  signIn("superAdmin");
  // A successful answer without fields still counts as created on the server, so the locally drawn
  // values stand and nothing is marked offline.
  serverAnswers({});
  SchoolOnboardingResult r = create();
  EXPECT_EQ(r.schoolId, "sch000001");
  EXPECT_EQ(r.principalLoginId, "principal_sch000001");
  EXPECT_FALSE(r.savedOffline);

  serverAnswers(
      {{"schoolId", "server_id"}, {"principalLoginId", "p_server"}, {"temporaryPassword", "Srv#12345678"}});
  School s = newSchool();
  s.udiseCode = "09120000002";
  r = create(s);
  EXPECT_EQ(r.schoolId, "server_id");
  // The answer names no school code, so the locally drawn one stays, with number 2 because the
  // first creation used 1. Values are replaced field by field and not as a block.
  EXPECT_EQ(r.schoolCode, "SCH000002");
  EXPECT_EQ(r.principalLoginId, "p_server");
  EXPECT_EQ(r.temporaryPassword, "Srv#12345678");
  EXPECT_EQ(r.principalEmail, "asha@school.in");
}

TEST(SchoolTempPasswordTest, EachPasswordIsFreshAndMixesEveryKindOfCharacter) {
  // A set drops repeats, so 200 entries after 200 rounds mean that no password came twice.
  QSet<QString> seen;
  for (int i = 0; i < 200; ++i) {
    const QString p = SchoolOnboardingService::_tempPassword();
    EXPECT_EQ(p.size(), 16);
    EXPECT_TRUE(strongPassword(p)) << p.toStdString();
    seen.insert(p);
  }
  EXPECT_EQ(seen.size(), 200);
}

TEST_F(SchoolOnboardingTest, TheProvidedServicesAskTheSessionWhoIsSignedIn) {
  await(cloudApp->serverFirestore().doc("schools/s1").set(cloud::Map{{"name", "Rampur"}}));
  // Takes the services from their providers and not from the fixture, to test how they are wired
  // to the session. Nobody is signed in yet, so both refuse although a name and uid are passed.
  SchoolFirestoreService& schools = read(schoolFirestoreServiceProvider);
  EXPECT_THROW(await(schools.softDeleteSchool("Meera", "u1", "s1")), StateError);
  SchoolOnboardingService& onboarding = read(schoolOnboardingServiceProvider);
  EXPECT_THROW(await(onboarding.createSchoolWithPrincipal("Meera", "u1", newSchool(), "asha@school.in")),
               StateError);

  // The services fetched earlier are used again without a new `read`, so they must look up the
  // session at each call.
  signInAs("superAdmin");
  await(schools.softDeleteSchool("Meera", "u1", "s1"));
  EXPECT_EQ(await(schools.getSchool("s1"))->status, SchoolStatus::deleted);
  const SchoolOnboardingResult r =
      await(onboarding.createSchoolWithPrincipal("Meera", "u1", newSchool(), "asha@school.in"));
  EXPECT_FALSE(r.savedOffline);
  // Number 1 is still available, so the creation refused above did not draw from the counter.
  EXPECT_EQ(r.schoolCode, "SCH000001");
}

TEST_F(SchoolOnboardingTest, ACounterThatHoldsNoWholeNumberStopsCreation) {
  signIn("superAdmin");
  // The value is the text "12". Reading it leniently would give number 13, and starting over at 1
  // could repeat codes already handed out, so creation has to stop with an exception.
  await(cloudApp->serverFirestore().doc("meta/school_counter").set(cloud::Map{{"value", "12"}}));
  EXPECT_THROW(create(), std::invalid_argument);
  EXPECT_TRUE(queueRows().empty());
  // sch000013 is the id that would exist if the text had been counted on from.
  EXPECT_FALSE(await(cloudApp->serverFirestore().doc("schools/sch000013").get()).exists());
}
