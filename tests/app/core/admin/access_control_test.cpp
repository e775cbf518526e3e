/*
 * Checks who may do what by signing real accounts in to an embedded cloud and comparing both the
 * answer and the stored documents. The fixture prepares a super administrator and two schools with
 * a principal and a teacher each. Setup and forged data go through serverFirestore, which takes
 * writes the rules refuse to a user, while actions under test go through the app's services, the
 * callables or the client's firestore. Each failure is turned into text by outcome, so refusals of
 * different kinds can be compared in the same way.
 */
#include "admin_fixture.h"

#include "core/admin/services/user_management_service.h"
#include "core/auth/services/user_profile_service.h"
#include "core/functions/cloud_functions_service.h"
#include "core/school_context/data/school_firestore_service.h"

#include "kit/async.h"

#include "cloud/cloud_exception.h"

using namespace admin_test;

namespace {

// Who acts on what, against the embedded backend's real handlers, rules and the app's services.
class AccessControlTest : public AdminFixture {
 public:
  // Two schools are needed so that a refusal can be told apart from a lack of rank: principalA
  // outranks farTeacher but belongs to another school. The school documents carry a name and a
  // status because the table below checks that both survive refused changes.
  void SetUp() override {
    AdminFixture::SetUp();
    root = addUser("Root", UserRole::superAdmin, "hq");
    principalA = addUser("Meena", UserRole::principal, "sA");
    principalB = addUser("Bina", UserRole::principal, "sB");
    teacher = addUser("Ravi", UserRole::teacher, "sA");
    farTeacher = addUser("Asha", UserRole::teacher, "sB");
    await(cloudApp->serverFirestore().doc("schools/sA").set({{"name", "Alpha"}, {"status", "active"}}));
    await(cloudApp->serverFirestore().doc("schools/sB").set({{"name", "Beta"}, {"status", "active"}}));
  }
  // Signs the account in through the session, as the app does.
  void enter(const AppUser& u) {
    // An ASSERT in a helper leaves the helper and not the test, so after a failed sign-in the
    // caller carries on without the wanted session. The password has to be the one the fixture
    // gives its accounts.
    ASSERT_EQ(await(read(authSessionProvider).signIn(u.email, "secret1")), std::nullopt);
  }
  // The text of a failure, whatever its kind; "(carried out)" when there was none.
  template <class Task>
  QString outcome(Task&& task) {
    // A StateError gives its bare message and a cloud error is prefixed with its code, so callers
    // compare with contains unless they know which kind to expect. Awaiting inside the try
    // matters: a coroutine holds its exception until it is awaited.
    try {
      await(std::forward<Task>(task));
    } catch (const StateError& e) {
      return e.message();
    } catch (const cloud::CloudException& e) {
      return e.code() + ": " + e.message();
    } catch (...) {
      return kit::describeException(std::current_exception());
    }
    return "(carried out)";
  }
  // Goes through the client's firestore, so the rules judge the write as the signed-in user. The
  // merge leaves unnamed fields alone, which lets a row try a single field. Path and fields are
  // taken by value because the coroutine may outlive the caller's temporaries.
  QCoro::Task<> write(QString path, cloud::Map fields) {
    co_await cloudApp->firestore().doc(path).set(fields, cloud::SetOptions::merged());
  }
  // Drops the callable's answer, so that the task has the type Case::act returns; a refusal still
  // arrives as an exception.
  QCoro::Task<> call(QString name, QVariantMap request) {
    co_await read(cloudFunctionsServiceProvider)._callCallable(name, request);
  }
  QString field(const QString& path, const QString& key) { return doc(path).value(key).toString(); }
  bool has(const QString& path) { return exists(path); }
  // Starts from the stored record and changes the name alone, so a rename hands the service the
  // school's present status and not a default one.
  School school(const QString& id, const QString& name) {
    School s = School::fromFirestore(id, doc("schools/" + id));
    s.name = name;
    return s;
  }
  UserManagementService& users() { return read(userManagementServiceProvider); }
  SchoolFirestoreService& schools() { return read(schoolFirestoreServiceProvider); }

  AppUser root, principalA, principalB, teacher, farTeacher;
};

// One row of the table. The action is a function and not a ready task because a task may start
// running as soon as it is made, which would be before its actor has signed in. A null after means
// that the text of the outcome is the whole check.
struct Case {
  const char* what;
  std::function<AppUser(AccessControlTest&)> actor;
  std::function<QCoro::Task<>(AccessControlTest&)> act;
  QString outcome;  // a part of the refusal's text, or "(carried out)"
  std::function<bool(AccessControlTest&)> after;  // what the documents show afterwards
};

}  // namespace

// The rows run in order on one backend and what they write stays, so their order is part of the
// test. Ravi, for instance, is still an approved teacher while the teacher rows run, and becomes
// teacher administrator and then suspended only later. The rows that expect school B to be called
// Beta must likewise stay ahead of the one in which the super administrator renames it.
TEST_F(AccessControlTest, EveryActorIsRefusedWhatIsNotTheirsAndCarriesOutWhatIs) {
  using T = AccessControlTest;
  // Must equal the text outcome returns when nothing was thrown; the loop also uses it to tell the
  // permitted rows from the refused ones.
  const QString done = "(carried out)";
  const std::vector<Case> cases{
      {"a teacher makes themself super administrator", [](T& t) { return t.teacher; },
       [](T& t) { return t.write("users/" + t.teacher.uid, {{"role", "superAdmin"}}); },
       "Only an administrator may change \"role\"",
       [](T& t) { return t.field("users/" + t.teacher.uid, "role") == "teacher"; }},
      {"a teacher moves themself to another school", [](T& t) { return t.teacher; },
       [](T& t) { return t.write("users/" + t.teacher.uid, {{"schoolId", "sB"}}); },
       "Only an administrator may change \"schoolId\"",
       [](T& t) { return t.field("users/" + t.teacher.uid, "schoolId") == "sA"; }},
      {"a teacher links themself to students", [](T& t) { return t.teacher; },
       [](T& t) { return t.write("users/" + t.teacher.uid, {{"linkedStudentIds", cloud::Array{"x"}}}); },
       "Only an administrator may change \"linkedStudentIds\"", nullptr},
      {"a teacher asks for a password change again", [](T& t) { return t.teacher; },
       [](T& t) { return t.write("users/" + t.teacher.uid, {{"mustChangePassword", true}}); },
       "Only an administrator may require a password change", nullptr},
      {"a teacher sets a photo and ends the password change", [](T& t) { return t.teacher; },
       [](T& t) {
         // Both fields go in one write, so a refusal of either would lose the photo too. Owners
         // may clear mustChangePassword but not set it, as the row before shows.
         return t.write("users/" + t.teacher.uid, {{"photoData", "aGk="}, {"mustChangePassword", false}});
       },
       done, [](T& t) { return t.field("users/" + t.teacher.uid, "photoData") == "aGk="; }},
      {"a teacher edits another teacher", [](T& t) { return t.teacher; },
       [](T& t) { return t.write("users/" + t.farTeacher.uid, {{"name", "X"}}); },
       "Only an administrator may change another user's profile", nullptr},
      {"a teacher creates a school", [](T& t) { return t.teacher; },
       [](T& t) {
         // sC is a school that nobody has stored, so its document can exist afterwards only if the
         // refused call created it.
         return t.call("createSchoolWithPrincipal",
                       {{"schoolId", "sC"}, {"principalEmail", "p@c.in"}, {"temporaryPassword", "abcdefg1"},
                        {"schoolData", QVariantMap{{"name", "C"}}}});
       },
       "Only a super administrator may create schools", [](T& t) { return !t.has("schools/sC"); }},
      {"principal A changes the role of principal B", [](T& t) { return t.principalA; },
       [](T& t) { return t.users().assignRole(t.principalA, UserRole::teacher, t.principalB.uid); },
       "Not authorized to manage Bina",
       [](T& t) { return t.field("users/" + t.principalB.uid, "role") == "principal"; }},
      {"principal A suspends a teacher of school B", [](T& t) { return t.principalA; },
       [](T& t) { return t.users().updateStatus(t.principalA, UserAccountStatus::suspended, t.farTeacher.uid); },
       "Not authorized to manage Asha",
       [](T& t) { return t.field("users/" + t.farTeacher.uid, "status") == "approved"; }},
      {"principal A writes a teacher of school B directly", [](T& t) { return t.principalA; },
       [](T& t) { return t.write("users/" + t.farTeacher.uid, {{"status", "disabled"}}); },
       "Not authorized to manage Asha", nullptr},
      {"principal A makes a teacher principal", [](T& t) { return t.principalA; },
       [](T& t) { return t.users().assignRole(t.principalA, UserRole::principal, t.teacher.uid); },
       "Cannot assign Principal Admin", nullptr},
      {"principal A makes a teacher teacher administrator", [](T& t) { return t.principalA; },
       [](T& t) { return t.users().assignRole(t.principalA, UserRole::teacherAdmin, t.teacher.uid); }, done,
       [](T& t) { return t.field("users/" + t.teacher.uid, "role") == "teacherAdmin"; }},
      {"principal A suspends their own teacher", [](T& t) { return t.principalA; },
       [](T& t) { return t.users().updateStatus(t.principalA, UserAccountStatus::suspended, t.teacher.uid); },
       done, [](T& t) { return t.field("users/" + t.teacher.uid, "status") == "suspended"; }},
      {"principal A renames school B", [](T& t) { return t.principalA; },
       [](T& t) { return t.schools().updateSchool(t.school("sB", "Taken")); }, "Super Admin",
       [](T& t) { return t.field("schools/sB", "name") == "Beta"; }},
      {"principal A overwrites school B by creating it", [](T& t) { return t.principalA; },
       [](T& t) -> QCoro::Task<> { co_await t.schools().createSchool(t.school("sB", "Taken")); },
       "Super Admin", [](T& t) { return t.field("schools/sB", "name") == "Beta"; }},
      {"principal A writes school B directly", [](T& t) { return t.principalA; },
       [](T& t) { return t.write("schools/sB", {{"name", "Taken"}}); },
       "Only a super administrator may create or change this school", nullptr},
      {"principal A deactivates their own school directly", [](T& t) { return t.principalA; },
       [](T& t) { return t.write("schools/sA", {{"status", "inactive"}}); },
       "A principal may not change \"status\" of the school", nullptr},
      {"principal A renames their own school", [](T& t) { return t.principalA; },
       [](T& t) { return t.schools().updateSchool(t.school("sA", "Alpha Vidyalaya")); }, done,
       [](T& t) {
         // The status is checked along with the name: a rename must not lose it, and the refused
         // attempt just before to set it to inactive must have left no trace.
         return t.field("schools/sA", "name") == "Alpha Vidyalaya" && t.field("schools/sA", "status") == "active";
       }},
      {"the super administrator renames school B", [](T& t) { return t.root; },
       [](T& t) { return t.schools().updateSchool(t.school("sB", "Beta Vidyalaya")); }, done,
       [](T& t) { return t.field("schools/sB", "name") == "Beta Vidyalaya"; }},
      {"the super administrator makes principal B an NGO's", [](T& t) { return t.root; },
       [](T& t) { return t.users().approveUser(t.root, QString("n1"), UserRole::principal, QString("sB"), t.principalB.uid); },
       done, [](T& t) { return t.field("users/" + t.principalB.uid, "ngoId") == "n1"; }},
  };
  for (const Case& c : cases) {
    // Names the row in each failure message, as all rows share the same lines of checks.
    SCOPED_TRACE(c.what);
    enter(c.actor(*this));
    // Counted anew for each row, so the comparison covers that row's action alone.
    const int schoolsBefore = count("schools");
    const QString seen = outcome(c.act(*this));
    // A row holds only a part of the refusal, so a cloud error's code in front of the message does
    // not matter. The full text is printed when the check fails.
    EXPECT_TRUE(seen.contains(c.outcome)) << qPrintable(seen);
    // A refused action may neither add nor remove a school, even where the row itself checks
    // nothing afterwards.
    if (c.outcome != done) EXPECT_EQ(count("schools"), schoolsBefore);
    if (c.after) EXPECT_TRUE(c.after(*this));
    // Ends the session, so that a failed sign-in in the next row cannot quietly run as this row's
    // actor.
    await(read(authSessionProvider).signOut());
  }
}

// Sets the profile document and the account's claims against each other. Ravi's document is made
// to say superAdmin while his claims still say teacher, and the callable must follow the claims.
// The second half turns to an account whose claims say suspended and which tries to lift that
// itself.
TEST_F(AccessControlTest, AuthorityComesFromTheClaimsNotFromTheProfileItsOwnerWrites) {
  // A profile forged before the rules held (or on another path) raises nothing.
  await(cloudApp->serverFirestore().doc("users/" + teacher.uid).set({{"role", "superAdmin"}}, cloud::SetOptions::merged()));
  signInAs(teacher);
  // Asha is of school B, so nothing but the forged role could have allowed this. The login and
  // profile of the target are left in place.
  EXPECT_TRUE(outcome(call("deleteUserAccount", {{"uid", farTeacher.uid}})).contains("Not authorized to manage"));
  EXPECT_TRUE(exists("users/" + farTeacher.uid));

  // The profile save of the session writes what the account's claims say, and nothing else sticks.
  AppUser forged = teacher;
  forged.role = UserRole::superAdmin;
  await(read(userProfileServiceProvider).saveProfile(forged));
  EXPECT_EQ(field("users/" + teacher.uid, "role"), "superAdmin");  // unchanged: the save was refused
  // A suspended account cannot approve itself back, and its resync keeps the claims.
  const AppUser held = addUser("Kavya", UserRole::teacher, "sA");
  await(cloudApp->serverFirestore().doc("users/" + held.uid).set({{"status", "suspended"}}, cloud::SetOptions::merged()));
  // Changing the document does not change the claims, so they are rebuilt from the stored profile
  // here. This must come after the write above, or they would still say approved.
  cloudApp->identityAdmin()->setCustomClaims(held.uid, claimsForProfile(doc("users/" + held.uid)));
  signInAs(held);
  // The refusal has to name the field, which shows that the status itself was turned down and not
  // the write as a whole for some other reason.
  EXPECT_TRUE(outcome(write("users/" + held.uid, {{"status", "approved"}})).contains("\"status\""));
  // Resyncing oneself is allowed and must not throw; it just may not be a way out of the
  // suspension.
  await(read(cloudFunctionsServiceProvider).syncUserClaims(held.uid));
  EXPECT_EQ(cloudApp->identityAdmin()->findByUid(held.uid)->claims.value("status").toString(), "suspended");
}

// Covers three kinds of reach: a principal sees the own school, a super administrator sees all
// profiles, and a teacher gets an empty list instead of an error.
TEST_F(AccessControlTest, AListOfUsersHoldsOnlyTheSchoolsInReach) {
  const QList<ManagedUser> seen = await(users().fetchAllUsers(principalA));
  QStringList names;
  for (const ManagedUser& u : seen) names << u.name;
  // The order of the list is no part of the promise, so the names are sorted before they are
  // compared.
  names.sort();
  EXPECT_EQ(names, QStringList({"Meena", "Ravi"}));
  // Compared with a count and not a fixed number, because the first start stores a profile for the
  // master administrator besides the five users made in SetUp.
  EXPECT_EQ(await(users().fetchAllUsers(root)).size(), count("users"));
  EXPECT_TRUE(await(users().fetchAllUsers(teacher)).isEmpty());
}

// Runs in two parts: first with nobody signed in, where the listed callables must fail and change
// nothing, then as an administrator and a teacher to see which addresses may be released.
TEST_F(AccessControlTest, SignedOutNoCallableButThePublicOnesDoesAnything) {
  // A login with neither profile nor claims, as a broken-off sign-up leaves behind. It is made
  // before the counts are taken and is released near the end.
  const QString orphan = await(cloudApp->identityAdmin()->createAccount("half@made.in", "secret1"));
  const int accounts = cloudApp->identityAdmin()->accountCount();
  const int profiles = count("users");
  // One request serves all the names. It points at a real teacher and a real school, so a call
  // that got through would find something to change.
  const QVariantMap any{{"uid", teacher.uid}, {"email", teacher.email}, {"schoolId", "sA"},
                        {"name", "N"},        {"grantId", "g"},         {"mobile", "9876543210"}};
  for (const char* name : {"syncUserClaims", "sendTempAccessNotification", "deleteUserByEmail", "deleteUserAccount",
                           "cleanupOrphanUsers", "createTeacherAccount", "createSchoolWithPrincipal",
                           "ensureSchoolLoginCode", "deleteSchoolCompletely", "repairPrincipalAccount",
                           "releaseOrphanEmail"}) {
    SCOPED_TRACE(name);
    // The text must begin with the callable's name. Since outcome puts a code in front of a cloud
    // error, the failure has to arrive here without one.
    EXPECT_TRUE(outcome(read(cloudFunctionsServiceProvider)._callPublicCallable(name, any)).startsWith(QString(name) + " failed"));
  }
  EXPECT_EQ(cloudApp->identityAdmin()->accountCount(), accounts);
  EXPECT_EQ(count("users"), profiles);
  // Neither count would show a login code written into an existing school, so that field is looked
  // at separately.
  EXPECT_TRUE(field("schools/sA", "loginCode").isEmpty());
  // The sign-in's look-up stays public: it reads, it writes nothing.
  EXPECT_EQ(outcome(read(cloudFunctionsServiceProvider)._callPublicCallable("resolveLoginEmail", any)), "(carried out)");

  // An administrator frees a half-made sign-up, never a master or an administrator-made address.
  signInAs(root);
  // An address that may not be released is a normal answer with released set to false. Only a
  // caller without the right to ask gets an exception, as the last check shows.
  auto release = [&](const QString& email) {
    return await(read(cloudFunctionsServiceProvider).releaseOrphanEmail(email)).value("released").toBool();
  };
  EXPECT_FALSE(release(cloudApp->options().masterSuperAdminEmails.front()));
  const QString bare = await(cloudApp->identityAdmin()->createAccount("made@school.in", "secret1"));
  cloudApp->identityAdmin()->setCustomClaims(bare, {{"role", "teacher"}, {"schoolId", "sA"}});
  EXPECT_FALSE(release("made@school.in"));
  EXPECT_TRUE(release("half@made.in"));
  EXPECT_FALSE(cloudApp->identityAdmin()->findByUid(orphan));
  // The address still exists, as its release was refused above, so this failure comes from the
  // caller's role and not from a missing account.
  signInAs(teacher);
  EXPECT_TRUE(outcome(read(cloudFunctionsServiceProvider).releaseOrphanEmail("made@school.in"))
                  .contains("Only an administrator may release an e-mail"));
}

// Nothing is signed in or added for this account by the test: claims and profile must both be
// there from the start, since the callables go by the claims and the lists of users by the
// profiles.
TEST_F(AccessControlTest, TheFirstAdministratorHasAProfileAndClaimsFromTheFirstStart) {
  const QString master = cloudApp->options().masterSuperAdminEmails.front();
  const std::optional<cloud::User> account = cloudApp->identityAdmin()->findByEmail(master);
  // Stops the test here, because the lines below read through the optional.
  ASSERT_TRUE(account);
  EXPECT_EQ(account->claims.value("role").toString(), "superAdmin");
  EXPECT_EQ(field("users/" + account->uid, "role"), "superAdmin");
  EXPECT_EQ(field("users/" + account->uid, "approvedBy"), "system");
}
