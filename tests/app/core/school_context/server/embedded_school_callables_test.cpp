/*
 * Exercises the server functions for schools through the client, with the embedded backend
 * answering: handing out login codes, deleting a school completely and repairing a principal's
 * login. Tests seed documents through the server's Firestore handle, sign in an account whose role
 * and school decide what it may do, make the call and read the stored data back. Refusals arrive
 * as CallableException, which helpers turn into text so that the exact message can be compared.
 * Signing in adds an account each time, so a test uses each pair of role and school once.
 */
#include "core/functions/cloud_functions_service.h"

#include "cloud/auth.h"
#include "cloud/cloud_app.h"
#include "cloud/firestore.h"

#include "support/app_test_device.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

using lumora::test::await;

namespace {

// The server's login-code function as the embedded backend answers it, called through the client.
class EnsureSchoolLoginCodeTest : public lumora::test::AppTestDevice {
 protected:
  void signInAs(const QString& role, const QString& schoolId) {
    const QString email = role + "." + schoolId + "@lumora.in";
    addAccount(email, "secret1", role, schoolId);
    await(cloudApp->auth().signInWithEmailAndPassword(email, "secret1"));
  }
  void putSchool(const QString& id, const cloud::Map& data) {
    await(cloudApp->serverFirestore().doc("schools/" + id).set(data));
  }
  // An absent field gives an invalid QVariant, which tells "no code stored" apart from an empty
  // one.
  QVariant storedCode(const QString& id) {
    const auto v = await(cloudApp->serverFirestore().doc("schools/" + id).get()).get("loginCode");
    return v ? v->toVariant() : QVariant();
  }
  // The code answered, or the failure's text.
  QString ask(const QString& schoolId) {
    try {
      return await(CloudFunctionsService(*cloudApp).ensureSchoolLoginCode(schoolId))
          .value("loginCode")
          .toString();
    } catch (const CallableException& e) {
      return "failed: " + e.message();
    }
  }
};

}  // namespace

TEST_F(EnsureSchoolLoginCodeTest, ASchoolWithoutACodeGetsOneOfSixPlainCharactersOnceAndForAll) {
  putSchool("sch_a", {{"name", "Rampur School"}});
  putSchool("sch_b", {{"name", "Other School"}});
  signInAs("principal", "sch_a");
  const QString code = ask("sch_a");
  // The set leaves out I, O, 0 and 1, so 24 letters and 8 digits remain: 32 to the power 6, about
  // a thousand million codes.
  EXPECT_TRUE(QRegularExpression("^[A-HJ-NP-Z2-9]{6}$").match(code).hasMatch()) << code.toStdString();
  EXPECT_EQ(storedCode("sch_a").toString(), code);
  // Asked again, the stored code is the answer; other fields are left as they were.
  EXPECT_EQ(ask("sch_a"), code);
  EXPECT_EQ(await(cloudApp->serverFirestore().doc("schools/sch_a").get()).data().value("name").toString(),
            "Rampur School");

  // Codes differ between schools (and many draws never use a confusable character).
  signInAs("superAdmin", "hq");
  QSet<QString> codes{code};
  // The super administrator signed in above may ask for all forty schools; the principal of sch_a
  // could not.
  for (int i = 0; i < 40; ++i) {
    const QString id = QStringLiteral("sch_n%1").arg(i);
    putSchool(id, {{"name", id}});
    const QString made = ask(id);
    EXPECT_FALSE(made.contains(QRegularExpression("[01OI]"))) << made.toStdString();
    codes.insert(made);
  }
  EXPECT_EQ(codes.size(), 41);
}

TEST_F(EnsureSchoolLoginCodeTest, AStoredCodeIsAnsweredUnchanged) {
  // This code has lower-case letters, hyphens and ten characters, so it does not fit the form of
  // new codes and still must not be replaced.
  putSchool("sch_a", {{"name", "Rampur School"}, {"loginCode", "old-code-1"}});
  signInAs("teacher", "sch_a");
  EXPECT_EQ(ask("sch_a"), "old-code-1");
  EXPECT_EQ(storedCode("sch_a").toString(), "old-code-1");
}

TEST_F(EnsureSchoolLoginCodeTest, OnlyASuperAdministratorOrAMemberOfTheSchoolMayAsk) {
  putSchool("sch_a", {{"name", "Rampur School"}});
  EXPECT_EQ(ask("sch_a"), "failed: Login required (no ID token)");
  signInAs("principal", "sch_b");
  EXPECT_EQ(ask("sch_a"),
            "failed: ensureSchoolLoginCode failed: Only a member of the school may ask for its login code");
  // A refused call must leave no code behind in the school's document.
  EXPECT_FALSE(storedCode("sch_a").isValid());
  signInAs("superAdmin", "hq");
  EXPECT_EQ(ask("missing"), "failed: ensureSchoolLoginCode failed: School not found");
  // The slash would add a segment to the document path, so the id gets its own message instead of
  // "School not found".
  EXPECT_EQ(ask("a/b"), "failed: ensureSchoolLoginCode failed: schoolId must be one path segment");
  // The failure texts are longer than six characters, so the size alone shows success.
  EXPECT_EQ(ask("sch_a").size(), 6);
}

namespace {

// The server's complete school deletion and principal login repair, called through the client.
class SchoolServerFunctionsTest : public lumora::test::AppTestDevice {
 protected:
  QString signInAs(const QString& role, const QString& schoolId) {
    const QString email = role + "." + schoolId + "@lumora.in";
    const QString uid = addAccount(email, "secret1", role, schoolId);
    await(cloudApp->auth().signInWithEmailAndPassword(email, "secret1"));
    return uid;
  }
  void put(const QString& path, const cloud::Map& data = {{"n", 1}}) {
    await(cloudApp->serverFirestore().doc(path).set(data));
  }
  bool exists(const QString& path) { return await(cloudApp->serverFirestore().doc(path).get()).exists(); }
  bool hasLogin(const QString& email) { return cloudApp->identityAdmin()->findByEmail(email).has_value(); }
  QVariantMap deleteSchool(const QString& id) {
    return await(CloudFunctionsService(*cloudApp).deleteSchoolCompletely(id));
  }
  QVariantMap repair(const QString& id) {
    return await(CloudFunctionsService(*cloudApp).repairPrincipalAccount(id));
  }
  // Gives a fixed text when nothing is thrown, so an unexpected success shows up as a mismatch.
  // Other exception types pass through and fail the test.
  template <class F>
  static QString failureOf(F&& call) {
    try {
      call();
    } catch (const CallableException& e) {
      return e.message();
    }
    return "no failure";
  }
};

}  // namespace

TEST_F(SchoolServerFunctionsTest, ADeletedSchoolTakesEveryRecordBelowItAndItsMembersWithIt) {
  put("schools/s1", {{"name", "Rampur"}});
  put("schools/s1/students/a");
  put("schools/s1/students/a/marks/m1");
  put("schools/s1/fees/f1");
  put("schools/s10/students/b");  // a school whose id starts the same
  put("schools/s2", {{"name", "Other"}});
  addAccount("principal@s1.in", "secret1", "principal", "s1");
  addAccount("teacher@s1.in", "secret1", "teacher", "s1");
  addAccount("teacher@s2.in", "secret1", "teacher", "s2");
  // An administrator who merely points at the school is no member of it.
  addAccount("ngo@s1.in", "secret1", "ngoAdmin", "s1");
  const QString admin = signInAs("superAdmin", "s1");

  const QVariantMap answer = deleteSchool("s1");
  // The school, the student, the mark below the student and the fee. In Firestore, deleting a
  // document leaves its subcollections in place, so each level has to be deleted as well.
  EXPECT_EQ(answer.value("docsDeleted").toLongLong(), 4);
  // The principal and the teacher of s1. The ngoAdmin and the calling superAdmin carry s1 too, but
  // neither counts as a member.
  EXPECT_EQ(answer.value("usersDeleted").toLongLong(), 2);
  for (const char* gone :
       {"schools/s1", "schools/s1/students/a", "schools/s1/students/a/marks/m1", "schools/s1/fees/f1"})
    EXPECT_FALSE(exists(QString::fromLatin1(gone))) << gone;
  // A match on the bare text "schools/s1" would have taken this one too.
  EXPECT_TRUE(exists("schools/s10/students/b"));
  EXPECT_TRUE(exists("schools/s2"));
  EXPECT_FALSE(hasLogin("principal@s1.in"));
  EXPECT_FALSE(hasLogin("teacher@s1.in"));
  EXPECT_TRUE(hasLogin("teacher@s2.in"));
  EXPECT_TRUE(hasLogin("ngo@s1.in"));
  // The caller's own account stays, though its profile names the school.
  EXPECT_TRUE(exists("users/" + admin));
  const auto members = await(cloudApp->serverFirestore().collection("users").whereEqualTo("schoolId", "s1").get());
  // The profiles of the ngoAdmin and the caller are left; the two members lost theirs along with
  // their logins.
  EXPECT_EQ(members.size(), 2);

  // Asked again, nothing is left to delete.
  const QVariantMap again = deleteSchool("s1");
  // A school that is already gone gives zero counts, not an error, so the call can be repeated.
  EXPECT_EQ(again.value("docsDeleted").toLongLong(), 0);
  EXPECT_EQ(again.value("usersDeleted").toLongLong(), 0);
}

TEST_F(SchoolServerFunctionsTest, OnlyASignedInSuperAdministratorDeletesOrRepairs) {
  put("schools/s1", {{"name", "Rampur"}, {"principalEmail", "asha@s1.in"}});
  put("schools/s1/students/a");
  EXPECT_EQ(failureOf([&] { deleteSchool("s1"); }), "Login required (no ID token)");
  EXPECT_EQ(failureOf([&] { repair("s1"); }), "Login required (no ID token)");
  // All three belong to s1 itself: membership is enough to ask for a login code, but not for these
  // two functions.
  for (const char* role : {"principal", "ngoAdmin", "teacher"}) {
    signInAs(role, "s1");
    EXPECT_EQ(failureOf([&] { deleteSchool("s1"); }),
              "deleteSchoolCompletely failed: Only a super administrator may delete schools")
        << role;
    EXPECT_EQ(failureOf([&] { repair("s1"); }),
              "repairPrincipalAccount failed: Only a super administrator may repair principal logins")
        << role;
  }
  // The refused calls changed nothing: the student's record stands, and no login was made for the
  // principal's address.
  EXPECT_TRUE(exists("schools/s1/students/a"));
  EXPECT_FALSE(hasLogin("asha@s1.in"));
  signInAs("superAdmin", "hq");
  EXPECT_EQ(failureOf([&] { deleteSchool("a/b"); }),
            "deleteSchoolCompletely failed: schoolId must be one path segment");
  EXPECT_EQ(failureOf([&] { repair(""); }),
            "repairPrincipalAccount failed: schoolId must be one path segment");
}

TEST_F(SchoolServerFunctionsTest, RepairMakesAMissingPrincipalLoginOnceWithAPasswordThatSignsIn) {
  // The e-mail is stored with outer spaces and capitals; the answer and the account use its
  // trimmed, lower-case form.
  put("schools/s1", {{"name", "Rampur"},
                     {"principalEmail", " Asha@S1.in "},
                     {"principalName", "Asha Verma"},
                     {"principalMobile", "9876543210"},
                     {"ngoId", "n1"}});
  put("schools/s2", {{"name", "No principal"}});
  const QString admin = signInAs("superAdmin", "hq");

  const QVariantMap made = repair("s1");
  EXPECT_TRUE(made.value("created").toBool());
  EXPECT_EQ(made.value("principalEmail").toString(), "asha@s1.in");
  const QString password = made.value("temporaryPassword").toString();
  EXPECT_GE(password.size(), 12);
  const auto account = cloudApp->identityAdmin()->findByEmail("asha@s1.in");
  // Stops the test when there is no account, because the next line dereferences it.
  ASSERT_TRUE(account);
  const cloud::Map profile = await(cloudApp->serverFirestore().doc("users/" + account->uid).get()).data();
  EXPECT_EQ(profile.value("role").toString(), "principal");
  // School, NGO and mobile in the profile match the school's document, while approvedBy names the
  // administrator who asked.
  EXPECT_EQ(profile.value("schoolId").toString(), "s1");
  EXPECT_EQ(profile.value("ngoId").toString(), "n1");
  EXPECT_EQ(profile.value("mobile").toString(), "9876543210");
  EXPECT_TRUE(profile.value("mustChangePassword").toBool());
  EXPECT_EQ(profile.value("approvedBy").toString(), admin);
  // The password is in the answer only: not in the profile, nor in the school.
  const cloud::Map school = await(cloudApp->serverFirestore().doc("schools/s1").get()).data();
  for (const cloud::Map* fields : {&profile, &school}) {
    for (const auto& [key, value] : *fields) EXPECT_NE(value.toString(), password) << key.toStdString();
  }

  // A second repair leaves the login and its password alone.
  const QVariantMap existing = repair("s1");
  EXPECT_FALSE(existing.value("created").toBool());
  EXPECT_EQ(existing.value("principalEmail").toString(), "asha@s1.in");
  // An existing login gets no new password, so the key is missing rather than empty.
  EXPECT_FALSE(existing.contains("temporaryPassword"));
  cloudApp->auth().signOut();
  // Signing in with the first password shows that the second repair did not reset it.
  EXPECT_NO_THROW(await(cloudApp->auth().signInWithEmailAndPassword("asha@s1.in", password)));

  // The principal is signed in now, so an administrator is needed again. The account for hq was
  // already added above, and hq2 gives a different e-mail address.
  signInAs("superAdmin", "hq2");
  EXPECT_EQ(failureOf([&] { repair("s2"); }).toStdString(),
            "repairPrincipalAccount failed: The school has no principal e-mail");
  EXPECT_EQ(failureOf([&] { repair("missing"); }), "repairPrincipalAccount failed: School not found");
}
