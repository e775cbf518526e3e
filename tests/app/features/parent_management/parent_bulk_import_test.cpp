// The parent import: no second server check, so it goes on with the rows the local rules passed.
#include "features/parent_management/data/parent_bulk_import_service.h"
#include "features/parent_management/data/parent_import_history_service.h"

#include "app/features/student_management/import_pipeline_fixture.h"

#include <gtest/gtest.h>

namespace {

using lumora::test::await;

// Name and relation are fixed, so rows differ only in their index, mobile and admission number.
// The admission number decides whether a student is found.
ParentImportRow pipelineParent(int rowIndex, const QString& mobile, const QString& admission) {
  ParentImportRow row;
  row.rowIndex = rowIndex;
  row.parentName = "Sunil Sharma";
  row.mobile = mobile;
  row.relation = "Father";
  row.studentAdmissionNumber = admission;
  return row;
}

// Adds two students to school s1 on top of the shared import fixture, so a row can be matched to
// ADM1 or ADM2 and to nobody else added here.
class ParentBulkImportTest : public lumora::test::ImportPipelineFixture {
 protected:
  void SetUp() override {
    ImportPipelineFixture::SetUp();
    for (const char* admission : {"ADM1", "ADM2"}) {
      // ADM1 becomes document st-ADM1, with ADM1 as both roll and admission number. The test later
      // expects that document id in the login request.
      await(db().doc(QStringLiteral("schools/s1/students/st-") + admission)
                .set({{"name", "Riya"},
                      {"className", "Class_8"},
                      {"rollNumber", admission},
                      {"admissionNumber", admission},
                      {"createdAt", cloud::Timestamp::fromMicros(1'700'000'000'000'000)}}));
    }
  }
  ParentBulkImportService& importer() { return read(parentBulkImportServiceProvider); }
};

TEST_F(ParentBulkImportTest, WithTheServerDownTheLocallyValidParentsAreStillCreated) {
  // Both server functions get their behaviour before the import starts: the check cannot be
  // reached, while the creation of logins answers for every entry.
  unreachable("validateParentBulkImport");
  provisionEveryEntry("provisionParentBulkImportLogins", "parents");
  // The first two rows name known students. NOSUCH matches none, so the local rules drop the third
  // row and two of three parents are created.
  const QList<ParentImportRow> rows{pipelineParent(2, "9876543210", "ADM1"), pipelineParent(3, "9876543211", "ADM2"),
                                    pipelineParent(4, "9876543212", "NOSUCH")};
  const ParentBulkImportFullResult result =
      await(importer().importRows("Office", principalUid, "parents.xlsx", rows, "s1"));
  EXPECT_EQ(calls("validateParentBulkImport"), 1) << "parents are checked by the server once";
  EXPECT_EQ(result.createResult.created, 2);
  EXPECT_EQ(result.provisioned, 2);
  EXPECT_EQ(documentsIn("schools/s1/parents"), 2);
  // The batch id is dereferenced below to find the import's record, so the test cannot go on
  // without it.
  ASSERT_TRUE(result.batchId);
  const cloud::Array logins = lastList("provisionParentBulkImportLogins", "parents");
  ASSERT_EQ(logins.size(), 2u);
  // The login request carries the matched student's document id, not the admission number typed in
  // the sheet.
  EXPECT_EQ(logins[0].toMap().value("studentId").toString(), "st-ADM1");
  EXPECT_EQ(logins[0].toMap().value("relation").toString(), "Father");
  const QList<cloud::Map> entries = audits("bulk_import_parents");
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0].value("entityType").toString(), "parent_import");

  const ParentImportBatch recorded = ParentImportBatch::fromFirestore(
      *result.batchId, await(db().doc("schools/s1/parent_imports/" + *result.batchId).get()).data());
  // The stored batch counts the two parents created, not the three rows handed in, and the
  // rollback reports the same two.
  EXPECT_EQ(recorded.totalRecords, 2);
  EXPECT_EQ(await(importer().rollbackBatch(recorded, "s1")), 2);
  EXPECT_EQ(documentsIn("schools/s1/parents"), 0);
  // The students keep the parent the import gave them.
  EXPECT_EQ(await(db().doc("schools/s1/students/st-ADM1").get()).data().value("parentMobile").toString(),
            "9876543210");
}

}  // namespace
