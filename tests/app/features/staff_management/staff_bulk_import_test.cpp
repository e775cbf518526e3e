// The teacher and staff import through to logins and audit, and its rollback on the embedded backend.
#include "features/staff_management/data/staff_bulk_import_service.h"
#include "features/staff_management/data/staff_import_history_service.h"

#include "app/features/student_management/import_pipeline_fixture.h"

#include <gtest/gtest.h>

namespace {

using lumora::test::await;

// Fills in a complete teacher row in which only the row number, employee id and mobile differ. The
// email is left unset, so a test that wants one adds it itself.
StaffImportRow pipelineTeacher(int rowIndex, const QString& employeeId, const QString& mobile) {
  StaffImportRow row;
  row.rowIndex = rowIndex;
  row.kind = PersonnelImportKind::teacher;
  row.name = "Meena " + employeeId;
  row.employeeId = employeeId;
  row.mobile = mobile;
  row.joiningDate = "2020-06-01";
  row.gender = "Female";
  row.dateOfBirth = "1990-01-01";
  row.qualification = "M.Sc.";
  row.subject = "Maths";
  return row;
}

class StaffBulkImportTest : public lumora::test::ImportPipelineFixture {
 protected:
  void SetUp() override {
    ImportPipelineFixture::SetUp();
    // The import asks this server function before it creates anything, so each test starts with a
    // server that accepts the rows.
    answer("validateStaffBulkImport", {{"valid", true}});
  }
  StaffBulkImportService& importer() { return read(staffBulkImportServiceProvider); }
  StaffImportBatch batch(const QString& id) {
    // Reads the stored document anew on each call. A batch fetched earlier does not change when
    // the server copy does.
    return StaffImportBatch::fromFirestore(id, await(db().doc("schools/s1/staff_imports/" + id).get()).data());
  }
  bool hasLogin(const QString& employeeId) {
    // Logins are looked up by the employee id in lower case, T1 as t1, under a domain that begins
    // with the school id.
    return cloudApp->identityAdmin()->findByEmail(employeeId.toLower() + "@s1.staff.local").has_value();
  }
};

TEST_F(StaffBulkImportTest, ATeacherImportMakesLoginsAndItsRollbackRemovesThem) {
  QList<StaffImportRow> rows{pipelineTeacher(2, "T1", "9876543210"), pipelineTeacher(3, "T2", "9876543211")};
  // One row has an email of its own, yet hasLogin("T2") below still finds the login under the
  // employee id.
  rows[1].email = "t2@school.in";
  const StaffBulkImportFullResult result = await(
      importer().importRows("Office", principalUid, "teachers.xlsx", PersonnelImportKind::teacher, rows, "s1"));
  EXPECT_EQ(result.createResult.created, 2);
  EXPECT_EQ(result.provisioned, 2);
  EXPECT_TRUE(hasLogin("T1"));
  EXPECT_TRUE(hasLogin("T2"));
  // Fatal, because the optional is dereferenced on the next line.
  ASSERT_TRUE(result.batchId);
  const StaffImportBatch recorded = batch(*result.batchId);
  EXPECT_EQ(recorded.importType, "teacher");
  EXPECT_EQ(recorded.createdStaffIds.size(), 2);

  const QList<cloud::Map> entries = audits("bulk_import_teachers");
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0].value("entityType").toString(), "staff_import");
  EXPECT_EQ(entries[0].value("metadata").toMap().value("kind").toString(), "teacher");
  // Teachers and other staff are audited under separate action names, and an import must write
  // only its own.
  EXPECT_TRUE(audits("bulk_import_staff").isEmpty());

  // Returns how many staff members were taken out, here both of those created.
  EXPECT_EQ(await(importer().rollbackBatch(recorded, "s1")), 2);
  EXPECT_FALSE(hasLogin("T1"));
  EXPECT_FALSE(hasLogin("T2"));
  EXPECT_EQ(documentsIn("schools/s1/staff"), 0);
  // Fetched again, since recorded still holds the state from before the rollback.
  EXPECT_TRUE(batch(*result.batchId).rolledBack);
}

TEST_F(StaffBulkImportTest, TheServerDownRefusesTheWholeImport) {
  // Takes the place of the accepting answer from SetUp, for this test only.
  unreachable("validateStaffBulkImport");
  const StaffBulkImportFullResult result =
      await(importer().importRows("Office", principalUid, "teachers.xlsx", PersonnelImportKind::teacher,
                                  {pipelineTeacher(2, "T1", "9876543210")}, "s1"));
  EXPECT_EQ(result.createResult.failed, 1);
  EXPECT_EQ(result.createResult.errors, QStringList{"Validation service unavailable"});
  // No batch is recorded for a refused import, so there is no id that a rollback could use.
  EXPECT_EQ(result.batchId, std::nullopt);
  EXPECT_EQ(documentsIn("schools/s1/staff_imports"), 0);
  EXPECT_EQ(documentsIn("schools/s1/staff"), 0);
}

}  // namespace
