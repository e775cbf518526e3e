/*
 * Runs the administrative callables against an embedded cloud and checks, after each answer,
 * whether login, profile and claims really changed. Tests sign in as the caller, use
 * CloudFunctionsService as the app does, and read the results past the rules through identityAdmin
 * and the fixture's document helpers. Profiles and claims are separate stores: a write to one does
 * not reach the other until a resync or an explicit setCustomClaims, and several tests rest on
 * that gap. Refusals are compared as text, and the state afterwards shows that a refused call did
 * nothing.
 */
#include "admin_fixture.h"

#include "core/functions/cloud_functions_service.h"

#include "cloud/embedded/embedded_identity.h"

using namespace admin_test;

namespace {

class AdminCallablesTest : public AdminFixture {
 protected:
  // Users added without a school belong to s1, so Meena and Ravi share one while Asha is the
  // outsider in s2.
  void SetUp() override {
    AdminFixture::SetUp();
    principal = addUser("Meena", UserRole::principal);
    teacher = addUser("Ravi", UserRole::teacher);
    farTeacher = addUser("Asha", UserRole::teacher, "s2");
  }
  CloudFunctionsService& functions() { return read(cloudFunctionsServiceProvider); }
  // The failure text of a call that must fail.
  QString failure(QCoro::Task<QVariantMap>&& call) {
    try {
      await(std::move(call));
    } catch (const std::exception& e) {
      return QString::fromUtf8(e.what());
    }
    return "(succeeded)";
  }
  // Takes the school off the account's record and its claims, as an administrator's change would.
  void unplace(const AppUser& u) {
    // The field is removed and not emptied, so the record really names no school. The claims are
    // rebuilt from the stored document afterwards; in the other order they would keep the old
    // school.
    await(cloudApp->serverFirestore().doc("users/" + u.uid).update({{"schoolId", cloud::FieldValue::deleteField()}}));
    cloudApp->identityAdmin()->setCustomClaims(u.uid, claimsForProfile(doc("users/" + u.uid)));
  }
  bool hasLogin(const QString& uid) { return cloudApp->identityAdmin()->findByUid(uid).has_value(); }

  AppUser principal, teacher, farTeacher;
};

}  // namespace

// Takes the three relations in turn: a teacher may not resync a stranger, may resync the own
// account, and a principal may resync a teacher of the own school.
TEST_F(AdminCallablesTest, ClaimsAreResyncedOnlyForOneselfOrAManagedUser) {
  signInAs(teacher);
  QVariantMap request{{"uid", farTeacher.uid}};
  // Called by name because syncUserClaims answers with a plain true or false, which would hide the
  // reason for a refusal.
  EXPECT_TRUE(failure(functions()._callCallable("syncUserClaims", request))
                  .contains("Not authorized to manage Asha"));
  EXPECT_EQ(cloudApp->identityAdmin()->findByUid(farTeacher.uid)->claims.value("schoolId").toString(), "s2");

  await(functions().syncUserClaims(teacher.uid));
  EXPECT_EQ(cloudApp->identityAdmin()->findByUid(teacher.uid)->claims.value("schoolId").toString(), "s1");

  signInAs(principal);
  // This goes through the client's firestore, so the rules must let the principal suspend the
  // teacher. The claims take up the new status only with the resync that follows.
  await(cloudApp->firestore().doc("users/" + teacher.uid).update({{"status", "suspended"}}));
  await(functions().syncUserClaims(teacher.uid));
  EXPECT_EQ(cloudApp->identityAdmin()->findByUid(teacher.uid)->claims.value("status").toString(),
            "suspended");
}

// The claims an administrator's resync sets are what that administrator could have decided: a profile
// that says more (written past the rules, or by someone else) does not reach the claims.
TEST_F(AdminCallablesTest, AnAdministratorsResyncSetsOnlyWhatTheAdministratorMayDecide) {
  // Kept out of the table, so that the NGO check at the end starts from a profile and claims no
  // row has touched.
  const AppUser ngoSchoolTeacher = addUser("Kiran", UserRole::teacher);
  // The last two rows share Ravi, and what a row writes to his profile stays. The role principal
  // left by the refused row is replaced by teacherAdmin in the next, which is what makes that
  // resync acceptable.
  const struct {
    const char* what;
    AppUser target;
    cloud::Map profile;  // merged into the stored profile before the resync
    bool synced;
  } cases[] = {
      // Placed by the server in another school: a profile that now names the caller's school does not
      // bring the user within reach.
      {"moved in from s2", farTeacher, {{"schoolId", "s1"}}, false},
      {"raised above the caller", teacher, {{"role", "principal"}}, false},
      {"to a role the caller gives", teacher, {{"role", "teacherAdmin"}}, true},
  };
  signInAs(principal);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken before the profile is changed, so that a refused resync can be compared with the full
    // set of claims and not just the field the row is about.
    const cloud::Map before = cloudApp->identityAdmin()->findByUid(c.target.uid)->claims;
    await(cloudApp->serverFirestore().doc("users/" + c.target.uid).set(c.profile, cloud::SetOptions::merged()));
    // A resync beyond the caller's authority is answered with false here and does not throw.
    EXPECT_EQ(await(functions().syncUserClaims(c.target.uid)), c.synced);
    const cloud::Map after = cloudApp->identityAdmin()->findByUid(c.target.uid)->claims;
    if (c.synced) {
      EXPECT_EQ(after.value("role"), c.profile.value("role"));
    } else {
      EXPECT_EQ(after, before);
    }
  }
  // A school member's NGO is the one the school's record names, not the profile's.
  await(cloudApp->serverFirestore().doc("schools/s1").set({{"ngoId", "n1"}}, cloud::SetOptions::merged()));
  // The profile disagrees with the school on the NGO, n9 against n1, and also brings a new status.
  // The resync must take the NGO from the school and the status from the profile, so one call
  // shows both sources.
  await(cloudApp->serverFirestore()
            .doc("users/" + ngoSchoolTeacher.uid)
            .set({{"ngoId", "n9"}, {"status", "suspended"}}, cloud::SetOptions::merged()));
  EXPECT_TRUE(await(functions().syncUserClaims(ngoSchoolTeacher.uid)));
  const cloud::Map claims = cloudApp->identityAdmin()->findByUid(ngoSchoolTeacher.uid)->claims;
  EXPECT_EQ(claims.value("ngoId").toString(), "n1");
  EXPECT_EQ(claims.value("status").toString(), "suspended");
}

// Goes through the refusals first, then deletes by e-mail and by uid. Reach ends at the school's
// border and also excludes the caller's own account.
TEST_F(AdminCallablesTest, DeletingAUserRemovesLoginAndProfileWithinTheCallersReach) {
  signInAs(principal);
  EXPECT_TRUE(
      failure(functions().deleteUserByEmail(farTeacher.email)).contains("Not authorized to manage Asha"));
  EXPECT_TRUE(
      failure(functions().deleteUserAccount(principal.uid)).contains("Not authorized to manage Meena"));
  // An unknown address is reported as such and not passed over as already deleted.
  EXPECT_TRUE(failure(functions().deleteUserByEmail("ghost@school.in")).contains("No such user"));
  EXPECT_TRUE(hasLogin(farTeacher.uid));
  EXPECT_TRUE(exists("users/" + principal.uid));

  EXPECT_EQ(await(functions().deleteUserByEmail("  RAVI@school.in ")).value("deleted"), true);
  EXPECT_FALSE(hasLogin(teacher.uid));
  EXPECT_FALSE(exists("users/" + teacher.uid));

  const AppUser student = addUser("Kiran", UserRole::student);
  EXPECT_EQ(await(functions().deleteUserAccount(student.uid)).value("uid"), student.uid);
  EXPECT_FALSE(hasLogin(student.uid));

  // A login without a profile or a role claim is left to a super administrator.
  const QString loose = await(cloudApp->identityAdmin()->createAccount("loose@school.in", "secret1"));
  // With neither profile nor claims there is no school or role to judge by, so a principal is
  // refused and the login stays.
  EXPECT_TRUE(failure(functions().deleteUserAccount(loose)).contains("Not authorized"));
  EXPECT_TRUE(hasLogin(loose));
}

// Teachers may remove a student's login on two conditions, the own school and an address of the
// student login form. Each refused target below misses at least one of them.
TEST_F(AdminCallablesTest, TeachersRemoveTheStudentLoginsOfTheirOwnSchool) {
  // Builds login, profile and claims by hand because the test depends on the exact address.
  // Document and claims come from one map, so they cannot disagree.
  const auto studentLogin = [this](const QString& email, const QString& school) {
    const QString uid = await(cloudApp->identityAdmin()->createAccount(email, "secret1"));
    const cloud::Map profile{{"name", "Kiran"},
                             {"email", email},
                             {"role", "student"},
                             {"status", "approved"},
                             {"schoolId", school}};
    await(cloudApp->serverFirestore().doc("users/" + uid).set(profile));
    cloudApp->identityAdmin()->setCustomClaims(uid, claimsForProfile(profile));
    return uid;
  };
  // Both addresses have the same part before the @, so a look-up that ignored the rest would hit
  // the wrong school's student.
  const QString own = studentLogin("gss2026080001@s1.student.local", "s1");
  const QString far = studentLogin("gss2026080001@s2.student.local", "s2");
  // A student of the school whose login is no student login stays with the hierarchy's rule.
  const QString plain = studentLogin("kiran@school.in", "s1");
  signInAs(teacher);
  EXPECT_TRUE(
      failure(functions().deleteUserByEmail("gss2026080001@s2.student.local")).contains("Not authorized"));
  EXPECT_TRUE(failure(functions().deleteUserByEmail("kiran@school.in")).contains("Not authorized"));
  EXPECT_TRUE(failure(functions().deleteUserByEmail(principal.email)).contains("Not authorized"));
  // Capitals in the typed address must not matter here either. The checks below make sure that the
  // namesake in s2 and the plain address were left alone.
  EXPECT_EQ(await(functions().deleteUserByEmail("GSS2026080001@s1.student.local")).value("deleted"), true);
  EXPECT_FALSE(hasLogin(own));
  EXPECT_TRUE(hasLogin(far));
  EXPECT_TRUE(hasLogin(plain));
}

// An orphan is a user whose school has no document. Users of hq and of lumora_open must be kept as
// well, although this test stores no school under those ids.
TEST_F(AdminCallablesTest, OrphanCleanupRemovesMembersOfDeletedSchoolsForSuperAdministratorsOnly) {
  // Stored for s1 alone: without this document Meena and Ravi would count as orphans too, and s2
  // is left out on purpose.
  await(cloudApp->serverFirestore().doc("schools/s1").set({{"name", "One"}}));
  const AppUser open = addUser("Pooja", UserRole::publicUser, "lumora_open");
  const AppUser farParent = addUser("Gita", UserRole::parent, "s2");
  const AppUser root = addUser("Root", UserRole::superAdmin, "hq");

  signInAs(principal);
  EXPECT_TRUE(failure(functions().cleanupOrphanUsers()).contains("Only a super administrator"));
  // Asha is an orphan already, so she would be gone if the refused call had started its work.
  EXPECT_TRUE(exists("users/" + farTeacher.uid));

  signInAs(root);
  const QVariantMap answer = await(functions().cleanupOrphanUsers());
  // The two are Asha and Gita. They share the school s2, which is why one school is counted as
  // purged.
  EXPECT_EQ(answer.value("usersDeleted").toLongLong(), 2);
  EXPECT_EQ(answer.value("schoolsPurged").toLongLong(), 1);
  EXPECT_FALSE(exists("users/" + farTeacher.uid));
  EXPECT_FALSE(hasLogin(farParent.uid));
  for (const AppUser& kept : {principal, teacher, open, root}) EXPECT_TRUE(exists("users/" + kept.uid));
}

// Follows one new account from the refusal of a teacher's request to the sign-in with the password
// the principal receives.
TEST_F(AdminCallablesTest, TeacherAccountsAreMadeInTheCallersSchoolWithAOneTimePassword) {
  signInAs(teacher);
  EXPECT_TRUE(failure(functions().createTeacherAccount("Nina", "nina@school.in")).contains("Not authorized"));

  signInAs(principal);
  const QVariantMap answer =
      await(functions().createTeacherAccount("Nina", "Nina@School.in", QString("Maths")));
  const QString uid = answer.value("uid").toString();
  const QString password = answer.value("temporaryPassword").toString();
  // The address is stored in lower case, which also lets the second attempt below find it as
  // taken.
  EXPECT_EQ(answer.value("email").toString(), "nina@school.in");
  const cloud::Map profile = doc("users/" + uid);
  EXPECT_EQ(profile.value("role").toString(), "teacher");
  EXPECT_EQ(profile.value("schoolId").toString(), "s1");
  EXPECT_EQ(profile.value("subject").toString(), "Maths");
  EXPECT_EQ(profile.value("mustChangePassword").toBool(), true);
  // Signing in with the returned password proves that it is the account's real one and that login
  // and profile carry the same uid.
  EXPECT_EQ(await(cloudApp->identityAdmin()->signIn("nina@school.in", password)).user.uid, uid);

  EXPECT_TRUE(failure(functions().createTeacherAccount("Nina", "nina@school.in")).contains("already exists"));
}

// Two things can be missing, the right to create teachers or a school to put them in, and the
// refusals tell them apart. The super administrator falls under the first: this call makes
// teachers in the caller's own school.
TEST_F(AdminCallablesTest, TeacherAccountsNeedACallerWhoMayCreateTeachersInAStoredSchool) {
  const AppUser root = addUser("Root", UserRole::superAdmin, "hq");
  const AppUser open = addUser("Opal", UserRole::principal, "lumora_open");
  // A principal whose record holds no school: the profile read shows the demo school, which is no school.
  const AppUser unplaced = addUser("Uma", UserRole::principal);
  unplace(unplaced);
  struct Case {
    AppUser caller;
    const char* refusal;
  };
  const Case cases[] = {
      {root, "Not authorized to create teacher accounts"},
      {teacher, "Not authorized to create teacher accounts"},
      {open, "The calling account has no school"},
      {unplaced, "The calling account has no school"},
  };
  for (const Case& c : cases) {
    // The callers all ask for the same teacher, so the name of the caller is what identifies a
    // failing row.
    SCOPED_TRACE(c.caller.name.toStdString());
    signInAs(c.caller);
    EXPECT_TRUE(failure(functions().createTeacherAccount("Nina", "nina@school.in")).contains(c.refusal));
  }
  // No refused call may leave a login behind; the successful call below needs this address to be
  // free.
  EXPECT_FALSE(cloudApp->identityAdmin()->findByEmail("nina@school.in"));

  // A teacher administrator may create teachers of their own school.
  const AppUser lead = addUser("Lata", UserRole::teacherAdmin, "s2");
  signInAs(lead);
  const QVariantMap answer = await(functions().createTeacherAccount("Nina", "nina@school.in"));
  // The request names no school. The new teacher lands in s2 because that is where Lata belongs.
  EXPECT_EQ(doc("users/" + answer.value("uid").toString()).value("schoolId").toString(), "s2");
}

// Two records without a school must not count as members of the same one. If they did, Uma could
// delete Lal, as a principal may delete a teacher of the own school.
TEST_F(AdminCallablesTest, ACallerWhoseProfileNamesNoSchoolReachesNobodyBySchool) {
  // Both records lack a school: each reads as the demo school, which must not make them one school.
  const AppUser unplaced = addUser("Uma", UserRole::principal);
  const AppUser loneTeacher = addUser("Lal", UserRole::teacher);
  for (const AppUser& u : {unplaced, loneTeacher}) unplace(u);
  signInAs(unplaced);
  EXPECT_TRUE(
      failure(functions().deleteUserAccount(loneTeacher.uid)).contains("Not authorized to manage Lal"));
  // Ravi has a stored school and Uma has none, so this covers the other direction: a missing
  // school matches no real one either.
  EXPECT_TRUE(
      failure(functions().deleteUserByEmail(teacher.email)).contains("Not authorized to manage Ravi"));
  EXPECT_TRUE(hasLogin(loneTeacher.uid));
  EXPECT_TRUE(hasLogin(teacher.uid));
}

namespace {

// A deployment that protects its demonstration account.
class ProtectedAccountTest : public AdminFixture {
 protected:
  // GoogleTest constructs the fixture before it calls SetUp, so the cloud with these options is in
  // place before any user is added.
  ProtectedAccountTest() {
    cloud::CloudOptions options;
    options.protectedDemoAccountEmail = "demo@school.in";
    cloudApp = lumora::test::makeEmbeddedCloud(options);
  }
};

}  // namespace

// The caller is a super administrator, so rank cannot be the reason for the refusals. The
// protected address is recognised through the e-mail given, through the login's uid and through
// the stored profile.
TEST_F(ProtectedAccountTest, NeitherDeleteFunctionRemovesTheDemoAccount) {
  const AppUser root = addUser("Root", UserRole::superAdmin, "hq");
  const AppUser demo = addUser("Demo", UserRole::teacher);
  const AppUser other = addUser("Ravi", UserRole::teacher);
  signInAs(root);
  CloudFunctionsService& functions = read(cloudFunctionsServiceProvider);
  // This fixture does not derive from AdminCallablesTest, so it needs its own way to turn a
  // failure into text.
  auto failure = [](QCoro::Task<QVariantMap>&& call) -> QString {
    try {
      await(std::move(call));
    } catch (const std::exception& e) {
      return QString::fromUtf8(e.what());
    }
    return "(succeeded)";
  };
  EXPECT_TRUE(
      failure(functions.deleteUserByEmail(" DEMO@school.in ")).contains("This demo account is protected"));
  EXPECT_TRUE(failure(functions.deleteUserAccount(demo.uid)).contains("This demo account is protected"));
  // A profile whose login has gone is still the demo account by its stored e-mail.
  cloudApp->identityAdmin()->deleteAccount(demo.uid);
  EXPECT_TRUE(failure(functions.deleteUserAccount(demo.uid)).contains("This demo account is protected"));
  // The profile must outlast all three attempts, including the one made after its login was
  // removed.
  EXPECT_TRUE(exists("users/" + demo.uid));

  // An ordinary teacher can still be deleted by the same caller, which shows that the refusals
  // came from the protection alone.
  EXPECT_EQ(await(functions.deleteUserAccount(other.uid)).value("deleted"), true);
}
