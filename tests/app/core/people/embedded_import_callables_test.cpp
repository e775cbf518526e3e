// The embedded server's import callables: who may call them, and what they check and make.
#include "core/functions/cloud_functions_service.h"

#include "cloud/cloud_app.h"
#include "cloud/embedded/embedded_identity.h"
#include "cloud/firestore.h"

#include "support/app_test_device.h"

#include <gtest/gtest.h>

namespace {

using lumora::test::await;

class EmbeddedImportCallablesTest : public lumora::test::AppTestDevice {
 protected:
  CloudFunctionsService& functions() { return read(cloudFunctionsServiceProvider); }
  void store(const QString& path, cloud::Map doc) { await(cloudApp->serverFirestore().doc(path).set(doc)); }
  static QStringList errors(const QVariantMap& answer) { return answer.value("errors").toStringList(); }
};

TEST_F(EmbeddedImportCallablesTest, EachImportIsOpenOnlyToTheRolesItsPageAdmits) {
  struct Case {
    const char* role;
    const char* school;
    bool students;
    bool personnel;
  };
  const Case cases[] = {{"principal", "s1", true, true},   {"teacherAdmin", "s1", true, true},
                        {"teacher", "s1", true, false},    {"principal", "s2", false, false},
                        {"parent", "s1", false, false},    {"student", "s1", false, false}};
  int n = 0;
  for (const Case& c : cases) {
    actAs(c.role, c.school, QString("caller%1@school.in").arg(++n));
    // The fallback answer of a refused check is "Validation service unavailable".
    const bool students = await(functions().validateBulkImport("s1", {})).value("valid").toBool();
    const bool staff = await(functions().validateStaffBulkImport("s1", {})).value("valid").toBool();
    const bool parents = await(functions().validateParentBulkImport("s1", {})).value("valid").toBool();
    EXPECT_EQ(students, c.students) << c.role << " of " << c.school;
    EXPECT_EQ(staff, c.personnel) << c.role << " of " << c.school;
    EXPECT_EQ(parents, c.personnel) << c.role << " of " << c.school;
    const int made = await(functions().provisionBulkImportLogins(
                               "s1", {QVariantMap{{"studentId", QString("st%1").arg(n)},
                                                  {"studentIdCode", QString("SCH2026-08-%1").arg(n)},
                                                  {"name", "Riya"}}}))
                         .value("provisioned")
                         .toInt();
    EXPECT_EQ(made, c.students ? 1 : 0) << c.role << " of " << c.school;
  }
}

TEST_F(EmbeddedImportCallablesTest, RowsAreCheckedAgainstTheSchoolsStoredPeople) {
  actAs("principal", "s1");
  store("schools/s1/staff/m1", {{"employeeId", "T1"}, {"mobile", "98765 43210"}});
  store("schools/s1/parents/p1", {{"mobile", "9000000001"}});
  store("schools/s1/students/st1", {{"rollNumber", "5"}, {"admissionNumber", "ADM5"}});
  const QVariantMap staff = await(functions().validateStaffBulkImport(
      "s1", {QVariantMap{{"rowIndex", 7}, {"employeeId", "t1"}, {"mobile", "9999999999"}},
             QVariantMap{{"rowIndex", 8}, {"employeeId", "T9"}, {"mobile", "9876543210"}}}));
  EXPECT_EQ(errors(staff), (QStringList{"Row 7: Employee ID t1 already exists", "Row 8: Mobile 9876543210 already exists"}));

  const QVariantMap parents = await(functions().validateParentBulkImport(
      "s1", {QVariantMap{{"rowIndex", 2}, {"mobile", "9000000001"}, {"studentAdmissionNumber", "adm5"}},
             QVariantMap{{"rowIndex", 3}, {"mobile", "9000000002"}, {"studentAdmissionNumber", "NOPE"}}}));
  EXPECT_EQ(errors(parents), (QStringList{"Row 2: Mobile 9000000001 already exists", "Row 3: Student NOPE not found"}));

  const QVariantMap students = await(functions().validateBulkImport(
      "s1", {QVariantMap{{"rollNumber", "6"}, {"admissionNumber", "ADM6"}},
             QVariantMap{{"rollNumber", "6"}, {"admissionNumber", "adm5"}}}));
  EXPECT_EQ(errors(students), (QStringList{"Roll Number 6 repeats in the file", "Admission Number adm5 already exists"}));
  EXPECT_EQ(await(functions().validateBulkImport("s1", {QVariantMap{{"rollNumber", "6"}}})).value("valid"), true);
}

TEST_F(EmbeddedImportCallablesTest, ParentLoginsAreMadeOnceByMobileAndRemovedWithTheirBatch) {
  actAs("principal", "s1");
  const QVariantMap parent{{"parentId", "p1"}, {"studentId", "st1"}, {"name", "Sunil"},
                           {"mobile", "+91 90000-00001"}, {"relation", "Father"}};
  const QVariantMap made = await(functions().provisionParentBulkImportLogins("s1", {parent, parent}));
  EXPECT_EQ(made.value("provisioned").toInt(), 1);
  EXPECT_EQ(made.value("failed").toList().size(), 1) << "the second entry names the same login";
  const std::optional<cloud::User> login = cloudApp->identityAdmin()->findByEmail("919000000001@s1.parent.local");
  ASSERT_TRUE(login);
  const cloud::Map profile = await(cloudApp->serverFirestore().doc("users/" + login->uid).get()).data();
  EXPECT_EQ(profile.value("role").toString(), "parent");
  EXPECT_EQ(profile.value("parentId").toString(), "p1");
  EXPECT_EQ(profile.value("mustChangePassword"), cloud::Value(true));

  store("schools/s1/parent_imports/b1", {{"createdParentIds", cloud::Array{cloud::Value("p1")}}});
  await(functions().rollbackParentBulkImport("s1", "b1"));
  EXPECT_FALSE(cloudApp->identityAdmin()->findByEmail("919000000001@s1.parent.local"));
  EXPECT_FALSE(await(cloudApp->serverFirestore().doc("users/" + login->uid).get()).exists());
}

}  // namespace
