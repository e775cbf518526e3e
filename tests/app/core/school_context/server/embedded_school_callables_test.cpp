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
    await(cloudApp->firestore().doc("schools/" + id).set(data));
  }
  QVariant storedCode(const QString& id) {
    const auto v = await(cloudApp->firestore().doc("schools/" + id).get()).get("loginCode");
    return v ? v->toVariant() : QVariant();
  }
  // The code answered, or the failure's text.
  QString ask(const QString& schoolId) {
    try {
      return await(CloudFunctionsService(*cloudApp).ensureSchoolLoginCode(schoolId)).value("loginCode").toString();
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
  EXPECT_TRUE(QRegularExpression("^[A-HJ-NP-Z2-9]{6}$").match(code).hasMatch()) << code.toStdString();
  EXPECT_EQ(storedCode("sch_a").toString(), code);
  // Asked again, the stored code is the answer; other fields are left as they were.
  EXPECT_EQ(ask("sch_a"), code);
  EXPECT_EQ(await(cloudApp->firestore().doc("schools/sch_a").get()).data().value("name").toString(),
            "Rampur School");

  // Codes differ between schools (and many draws never use a confusable character).
  signInAs("superAdmin", "hq");
  QSet<QString> codes{code};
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
  putSchool("sch_a", {{"name", "Rampur School"}, {"loginCode", "old-code-1"}});
  signInAs("teacher", "sch_a");
  EXPECT_EQ(ask("sch_a"), "old-code-1");
  EXPECT_EQ(storedCode("sch_a").toString(), "old-code-1");
}

TEST_F(EnsureSchoolLoginCodeTest, OnlyASuperAdministratorOrAMemberOfTheSchoolMayAsk) {
  putSchool("sch_a", {{"name", "Rampur School"}});
  EXPECT_EQ(ask("sch_a"), "failed: Login required (no ID token)");
  signInAs("principal", "sch_b");
  EXPECT_EQ(ask("sch_a"), "failed: ensureSchoolLoginCode failed: Only a member of the school may ask for its login code");
  EXPECT_FALSE(storedCode("sch_a").isValid());
  signInAs("superAdmin", "hq");
  EXPECT_EQ(ask("missing"), "failed: ensureSchoolLoginCode failed: School not found");
  EXPECT_EQ(ask("a/b"), "failed: ensureSchoolLoginCode failed: schoolId must be one path segment");
  EXPECT_EQ(ask("sch_a").size(), 6);
}
