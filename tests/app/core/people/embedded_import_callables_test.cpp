// The embedded server's import callables: who may call them, and what they check and make.
#include "core/functions/cloud_functions_service.h"
#include "core/people/import_pipeline.h"
#include "core/people/student_import_row.h"

#include "cloud/cloud_app.h"
#include "cloud/embedded/embedded_identity.h"
#include "cloud/firestore.h"

#include "support/app_test_device.h"

#include <gtest/gtest.h>

#include <QSet>

#include <tuple>

namespace {

using lumora::test::await;

// Calls the import functions as whichever user actAs signed in, and seeds or inspects stored
// documents through the server's own Firestore handle.
class EmbeddedImportCallablesTest : public lumora::test::AppTestDevice {
 protected:
  CloudFunctionsService& functions() { return read(cloudFunctionsServiceProvider); }
  void store(const QString& path, cloud::Map doc) { await(cloudApp->serverFirestore().doc(path).set(doc)); }
  // An answer without an errors entry gives an empty list.
  static QStringList errors(const QVariantMap& answer) { return answer.value("errors").toStringList(); }
};

TEST_F(EmbeddedImportCallablesTest, EachImportIsOpenOnlyToTheRolesItsPageAdmits) {
  // The personnel flag covers both the staff and the parent import, which admit the same roles.
  struct Case {
    const char* role;
    const char* school;
    bool students;
    bool personnel;
  };
  // A teacher may import students but neither staff nor parents. The principal of s2 is refused
  // throughout because the calls concern s1: a role counts only in the caller's own school.
  const Case cases[] = {{"principal", "s1", true, true},   {"teacherAdmin", "s1", true, true},
                        {"teacher", "s1", true, false},    {"principal", "s2", false, false},
                        {"parent", "s1", false, false},    {"student", "s1", false, false}};
  int n = 0;
  for (const Case& c : cases) {
    // The counter gives each case its own caller address and, further down, its own student id and
    // code, so no case runs into a login made by an earlier one.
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
    // One entry is sent, so an admitted caller gets 1. For a refused one the count is 0 or absent,
    // and toInt() turns both into 0.
    EXPECT_EQ(made, c.students ? 1 : 0) << c.role << " of " << c.school;
  }
}

TEST_F(EmbeddedImportCallablesTest, RowsAreCheckedAgainstTheSchoolsStoredPeople) {
  actAs("principal", "s1");
  // Stored with a space in the number and a capital in the id. The rows below write 9876543210 and
  // t1 and must still match, so both sides are compared in a normalised form, while the message
  // repeats the spelling of the file.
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

  // These rows carry no rowIndex, so the messages have no "Row n:" in front. Roll number 6 is
  // reported once, for its second appearance, and adm5 matches the stored ADM5.
  const QVariantMap students = await(functions().validateBulkImport(
      "s1", {QVariantMap{{"rollNumber", "6"}, {"admissionNumber", "ADM6"}},
             QVariantMap{{"rollNumber", "6"}, {"admissionNumber", "adm5"}}}));
  EXPECT_EQ(errors(students), (QStringList{"Roll Number 6 repeats in the file", "Admission Number adm5 already exists"}));
  // The same roll number passes when it stands alone, so the earlier check stored nothing.
  EXPECT_EQ(await(functions().validateBulkImport("s1", {QVariantMap{{"rollNumber", "6"}}})).value("valid"), true);
}

TEST_F(EmbeddedImportCallablesTest, TheServersStudentErrorsAttachToTheRowsTheyName) {
  actAs("teacher", "s1");
  store("schools/s1/students/st1", {{"rollNumber", "5"}, {"admissionNumber", "ADM5"}});
  QList<StudentImportRow> rows;
  // The row indexes start at 4 and so differ from the list positions. An error has to find its row
  // by the number it names: "Row 5" belongs to rows[1].
  for (const auto& [index, roll, admission] :
       {std::tuple{4, "6", "ADM6"}, std::tuple{5, "6", "ADM7"}, std::tuple{6, "7", "adm5"}}) {
    StudentImportRow row;
    row.rowIndex = index;
    row.rollNumber = roll;
    row.admissionNumber = admission;
    rows << row;
  }
  const QVariantMap answer = await(functions().validateBulkImport("s1", ImportPipeline::validationMaps(rows)));
  // Adds the messages to the rows in place. The first of the two rows sharing roll number 6 stays
  // without an error, since only the repetition is reported.
  ImportPipeline::attachServerErrors(rows, answer);
  EXPECT_TRUE(rows[0].errors.isEmpty());
  EXPECT_EQ(rows[1].errors, QStringList{"Row 5: Roll Number 6 repeats in the file"});
  EXPECT_EQ(rows[2].errors, QStringList{"Row 6: Admission Number adm5 already exists"});
}

TEST_F(EmbeddedImportCallablesTest, ManyLoginsAskedAtOnceAreEachMadeWithTheirOwnPassword) {
  actAs("principal", "s1");
  QVariantList staff;
  for (int i = 0; i < 24; ++i)
    staff << QVariantMap{{"staffId", QString("m%1").arg(i)}, {"employeeId", QString("E%1").arg(i)}, {"name", "Anil"}};
  // Repeats employee E3 in lower case. It names the same login, so this entry alone must fail
  // while the other 24 are still made.
  staff << QVariantMap{{"staffId", "m99"}, {"employeeId", "e3"}, {"name", "Twice"}};
  const QVariantMap made = await(functions().provisionStaffBulkImportLogins("s1", staff));
  EXPECT_EQ(made.value("provisioned").toInt(), 24);
  ASSERT_EQ(made.value("failed").toList().size(), 1);
  EXPECT_EQ(made.value("failed").toList().front().toMap().value("staffId").toString(), "m99");
  // A set drops duplicates, so a size of 24 at the end proves that no two logins share a password.
  QSet<QString> passwords;
  for (const QVariant& item : made.value("logins").toList()) {
    const QVariantMap login = item.toMap();
    passwords << login.value("temporaryPassword").toString();
    const cloud::Map profile = await(cloudApp->serverFirestore().doc("users/" + login.value("uid").toString()).get()).data();
    EXPECT_EQ(profile.value("staffId").toString(), login.value("staffId").toString());
    EXPECT_EQ(profile.value("email").toString(), login.value("email").toString());
  }
  EXPECT_EQ(passwords.size(), 24);
  const QVariantMap tenth = made.value("logins").toList().at(10).toMap();
  EXPECT_EQ(tenth.value("email").toString(), "e10@s1.staff.local") << "answers keep the order asked";
  // Signing in shows that the password handed out really opens the account. From here on the
  // current user is that staff member and no longer the principal.
  await(cloudApp->auth().signInWithEmailAndPassword("e10@s1.staff.local", tenth.value("temporaryPassword").toString()));
  EXPECT_EQ(cloudApp->auth().currentUser()->uid, tenth.value("uid").toString());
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

  // The batch document names the parents it created, and the rollback is given only the school and
  // the batch id. It has to get from p1 to the login and remove both the account and its users
  // document.
  store("schools/s1/parent_imports/b1", {{"createdParentIds", cloud::Array{cloud::Value("p1")}}});
  await(functions().rollbackParentBulkImport("s1", "b1"));
  EXPECT_FALSE(cloudApp->identityAdmin()->findByEmail("919000000001@s1.parent.local"));
  EXPECT_FALSE(await(cloudApp->serverFirestore().doc("users/" + login->uid).get()).exists());
}

}  // namespace
