// The student import from checked rows to records, logins, photos, history and audit, and its rollback.
#include "features/student_management/data/student_bulk_import_service.h"
#include "features/student_management/data/student_import_history_service.h"

#include "core/functions/cloud_functions_service.h"
#include "core/people/import_pipeline.h"
#include "core/people/student_photo_upload_service.h"

#include "app/features/student_management/import_pipeline_fixture.h"

#include <gtest/gtest.h>

namespace {

using lumora::test::await;

// The roll number also goes into the name and the admission number, so rows with different rolls
// don't clash on any of the three. `rowIndex` is the number that server messages use to name a
// row.
StudentImportRow pipelineStudent(int rowIndex, const QString& roll) {
  StudentImportRow row;
  row.rowIndex = rowIndex;
  row.name = "Student " + roll;
  row.fatherName = "Ramesh";
  row.gender = "Female";
  row.dateOfBirth = "2012-04-01";
  row.parentMobile = "9876543210";
  row.className = "Class_8";
  row.section = "A";
  row.rollNumber = roll;
  row.admissionNumber = "ADM" + roll;
  return row;
}

// Row numbers start at 2 and rolls at 1, so three students are rows 2, 3 and 4 with rolls 1, 2 and
// 3. Expected messages such as "Row 2: Roll Number 1" depend on this offset.
QList<StudentImportRow> pipelineStudents(int count) {
  QList<StudentImportRow> rows;
  for (int i = 0; i < count; ++i) rows << pipelineStudent(i + 2, QString::number(i + 1));
  return rows;
}

// Starts each test with a server that passes every check, makes every login and accepts every
// rollback. A test that needs another answer registers it again under the same name.
class StudentBulkImportTest : public lumora::test::ImportPipelineFixture {
 protected:
  void SetUp() override {
    // The base comes first: it signs in and fills in `principalUid`, which import() passes on.
    ImportPipelineFixture::SetUp();
    answer("validateBulkImport", {{"valid", true}});
    provisionEveryEntry("provisionBulkImportLogins", "students");
    answer("rollbackBulkImport", {{"success", true}});
  }
  StudentBulkImportService& importer() { return read(studentBulkImportServiceProvider); }
  BulkImportFullResult import(QList<StudentImportRow> rows) {
    return await(importer().importRows("Office", principalUid, "students.xlsx", std::move(rows), "s1"));
  }
  // Reads the batch afresh from the server's store, so a test sees what was recorded and not what
  // the import returned.
  StudentImportBatch batch(const QString& id) {
    return StudentImportBatch::fromFirestore(id, await(db().doc("schools/s1/student_imports/" + id).get()).data());
  }
  // Nothing was recorded, created or audited.
  void expectNothingWritten() {
    EXPECT_EQ(documentsIn("schools/s1/student_imports"), 0);
    EXPECT_EQ(documentsIn("schools/s1/students"), 0);
    EXPECT_TRUE(audits("bulk_import_students").isEmpty());
    // Requests add up over the whole test, so this covers all the imports made so far, not just
    // the last one.
    EXPECT_EQ(calls("provisionBulkImportLogins"), 0);
  }
};

TEST_F(StudentBulkImportTest, AnImportTheServerDoesNotPassWritesNothing) {
  unreachable("validateBulkImport");
  const BulkImportFullResult offline = import(pipelineStudents(40));
  EXPECT_EQ(offline.createResult.created, 0);
  // When the server can't be asked, every row counts as failed, though none was tried.
  EXPECT_EQ(offline.createResult.failed, 40);
  EXPECT_EQ(offline.createResult.errors, QStringList{"Validation service unavailable"});
  EXPECT_EQ(offline.batchId, std::nullopt);
  expectNothingWritten();

  // The first check passes the rows, the second refuses without saying why.
  script("validateBulkImport", {{{"valid", true}}, {{"valid", false}}});
  const BulkImportFullResult refused = import(pipelineStudents(3));
  // The refusal carries no "errors" list, so the importer falls back to its general message.
  EXPECT_EQ(refused.createResult.errors, QStringList{"Server validation failed"});
  EXPECT_EQ(refused.createResult.failed, 3);
  expectNothingWritten();

  answer("validateBulkImport", {{"valid", true}});
  QList<StudentImportRow> bad = pipelineStudents(2);
  // A two-digit mobile fails the importer's own check, so no row is left to write even though the
  // server would pass them.
  for (StudentImportRow& row : bad) row.parentMobile = "12";
  const BulkImportFullResult none = import(bad);
  EXPECT_EQ(none.createResult.errors, QStringList{"No valid rows"});
  // Rows dropped as invalid are not counted as failed, unlike the 40 and the 3 rows above that the
  // server stopped.
  EXPECT_EQ(none.createResult.failed, 0);
  EXPECT_EQ(none.batchId, std::nullopt);
  expectNothingWritten();
}

TEST_F(StudentBulkImportTest, RowsThatFailWhileWrittenAreCountedAndTheOthersGoOn) {
  // Rolls 4 and 7 are the rows at index 3 and 6. The refusal comes at the write itself, after
  // validation has passed all ten.
  refuseWrites("students", "rollNumber", {"4", "7"});
  QList<StudentImportRow> rows = pipelineStudents(10);
  rows[0].photoUrl = "https://photos.example.in/1.jpg";
  rows[3].photoUrl = "https://photos.example.in/4.jpg";  // its row fails
  rows[5].photoUrl = "https://photos.example.in/6.jpg";
  const BulkImportFullResult result = import(rows);

  EXPECT_EQ(result.createResult.created, 8);
  EXPECT_EQ(result.createResult.failed, 2);
  EXPECT_EQ(result.provisioned, 8);
  // The scripted answer only counts the entries it was sent, so this shows that the request listed
  // the 8 created students and left out the 2 refused ones.
  EXPECT_EQ(lastList("provisionBulkImportLogins", "students").size(), 8u);
  const cloud::Map firstLogin = lastList("provisionBulkImportLogins", "students").front().toMap();
  EXPECT_EQ(firstLogin.value("className").toString(), "Class_8");
  EXPECT_EQ(firstLogin.value("parentMobile").toString(), "9876543210");
  // No school record in "s1": the codes take the default prefix.
  EXPECT_TRUE(firstLogin.value("studentIdCode").toString().startsWith("SCH")) << firstLogin.value("studentIdCode").toString().toStdString();
  // Three rows carry a photo link, but the one with roll 4 has no student to attach it to.
  EXPECT_EQ(result.photos, 2);

  ASSERT_TRUE(result.batchId);
  // Read as a raw map to check the status text as it is stored; the counts below go through the
  // batch type.
  const cloud::Map stored = await(db().doc("schools/s1/student_imports/" + *result.batchId).get()).data();
  EXPECT_EQ(stored.value("status").toString(), "completed");
  const StudentImportBatch recorded = batch(*result.batchId);
  EXPECT_EQ(recorded.createdStudentIds.size(), 8);
  EXPECT_EQ(recorded.totalStudents, 10);
  EXPECT_EQ(recorded.successCount, 8);
  EXPECT_EQ(recorded.failedCount, 2);

  // The first record belongs to roll 1, the first row, whose photo link is looked up here.
  const QString withPhoto = result.createResult.records.front().studentId;
  EXPECT_EQ(await(db().doc("schools/s1/students/" + withPhoto).get()).data().value("photoUrl").toString(),
            "https://photos.example.in/1.jpg");
  const QList<cloud::Map> entries = audits("bulk_import_students");
  // One audit entry stands for the whole import, with the batch as its entity and the counts in
  // its metadata.
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0].value("entityId").toString(), *result.batchId);
  EXPECT_EQ(entries[0].value("entityType").toString(), "student_import");
  const cloud::Map metadata = entries[0].value("metadata").toMap();
  EXPECT_EQ(metadata.value("created").toInt(), 8);
  EXPECT_EQ(metadata.value("failed").toInt(), 2);
  EXPECT_EQ(metadata.value("logins").toInt(), 8);
  EXPECT_EQ(metadata.value("photos").toInt(), 2);
}

TEST_F(StudentBulkImportTest, AServerErrorJoinsTheRowItsNumberNames) {
  struct Case {
    const char* error;
    int row;  // 0: no row
  };
  // Only "Row" with a capital and a number found in the list ties an error to a row, at the start
  // or inside the text. Row 99 is not among rows 7 and 12, and the 5 in "Roll 5 taken" is not a
  // row number.
  const Case cases[] = {{"Row 7: x", 7}, {"x (Row 12)", 12}, {"row 7: x", 0}, {"Row 99: y", 0}, {"Roll 5 taken", 0}};
  QList<StudentImportRow> rows;
  for (int index : {7, 12}) rows << pipelineStudent(index, QString::number(index));
  for (const Case& c : cases) {
    answer("validateBulkImport", {{"valid", false}, {"errors", cloud::Array{cloud::Value(QString(c.error))}}});
    const StudentImportResult checked = await(importer().validateForSchool(rows, "s1"));
    for (const StudentImportRow& row : checked.rows) {
      // Checks both directions: the named row has the error and the other row does not. With
      // `c.row` 0, neither row may have it.
      EXPECT_EQ(row.errors.contains(c.error), row.rowIndex == c.row) << c.error << " on row " << row.rowIndex;
    }
    // Counts rows with errors, so a server error that names no known row leaves it at 0.
    EXPECT_EQ(checked.errorCount, c.row ? 1 : 0) << c.error;
  }
}

TEST_F(StudentBulkImportTest, ARollbackDeletesTheBatchOnceAndTellsTheServer) {
  const BulkImportFullResult result = import(pipelineStudents(3));
  ASSERT_TRUE(result.batchId);
  // Returns the number of students deleted.
  EXPECT_EQ(await(importer().rollbackBatch(batch(*result.batchId), "s1")), 3);
  EXPECT_EQ(documentsIn("schools/s1/students"), 0);
  EXPECT_TRUE(batch(*result.batchId).rolledBack);
  ASSERT_EQ(calls("rollbackBulkImport"), 1);
  EXPECT_EQ(requests["rollbackBulkImport"].front().value("batchId").toString(), *result.batchId);

  // The batch is read again and now carries the rolled-back mark, so nothing is deleted and the
  // server is not called a second time.
  EXPECT_EQ(await(importer().rollbackBatch(batch(*result.batchId), "s1")), 0);
  EXPECT_EQ(calls("rollbackBulkImport"), 1);
}

TEST_F(StudentBulkImportTest, NothingIsDoneUnderTheSignedOutDemoProfile) {
  // Imported while still signed in, so that the calls below have a real batch and a real student
  // to act on.
  const BulkImportFullResult result = import(pipelineStudents(2));
  ASSERT_TRUE(result.batchId);
  const StudentImportBatch recorded = batch(*result.batchId);
  const QString studentId = recorded.createdStudentIds.front();
  signOut();
  // Runs a task and returns the text of the error it throws. A task that finishes gives an empty
  // string, so a call that goes through fails the comparison with "Login required".
  const auto refusal = [](auto task) -> QString {
    try {
      await(std::move(task));
    } catch (const std::runtime_error& e) {
      return QString::fromUtf8(e.what());
    }
    return {};
  };
  // The user id passed in does not stand in for a session: the import is refused all the same.
  EXPECT_EQ(refusal(importer().importRows("Demo", "demo_teacher", "x.xlsx", pipelineStudents(2), "s1")),
            "Login required");
  EXPECT_EQ(refusal(importer().rollbackBatch(recorded, "s1")), "Login required");
  StudentPhotoUploadService& photos = read(studentPhotoUploadServiceProvider);
  EXPECT_EQ(refusal(photos.mapPhotosFromUrls({{studentId, "https://h/x.jpg"}}, "s1")), "Login required");
  EXPECT_EQ(refusal(photos.uploadSinglePhoto("jpeg", "s1", studentId)), "Login required");
  EXPECT_EQ(refusal(photos.bulkUploadZip("s1")), "Login required");
  // The counts are still those of the signed-in import: two students and one batch.
  EXPECT_EQ(documentsIn("schools/s1/students"), 2);
  EXPECT_EQ(documentsIn("schools/s1/student_imports"), 1);
  EXPECT_EQ(calls("rollbackBulkImport"), 0);
}


// The import against the embedded backend's own handlers, nothing scripted.
class StudentImportOnTheEmbeddedBackendTest : public lumora::test::ImportPipelineFixture {
 protected:
  StudentBulkImportService& importer() { return read(studentBulkImportServiceProvider); }
  // Finds a student's login by the email built from the lower-cased code and the school id; empty
  // when there is no such login.
  std::optional<cloud::User> loginOf(const QString& code) {
    return cloudApp->identityAdmin()->findByEmail(code.toLower() + "@s1.student.local");
  }
};

TEST_F(StudentImportOnTheEmbeddedBackendTest, TheServerChecksTheSchoolAndARollbackLeavesNoneOfTheLogins) {
  const BulkImportFullResult result =
      await(importer().importRows("Office", principalUid, "students.xlsx", pipelineStudents(2), "s1"));
  ASSERT_EQ(result.createResult.created, 2);
  EXPECT_EQ(result.provisioned, 2);
  const QString code = result.createResult.records.front().studentIdCode;
  const std::optional<cloud::User> login = loginOf(code);
  ASSERT_TRUE(login);
  const cloud::Map profile = await(db().doc("users/" + login->uid).get()).data();
  EXPECT_EQ(profile.value("role").toString(), "student");
  EXPECT_EQ(profile.value("studentId").toString(), result.createResult.records.front().studentId);
  // Compared as a value and not through toBool(), so a missing field fails instead of reading as
  // false.
  EXPECT_EQ(profile.value("mustChangePassword"), cloud::Value(true));
  EXPECT_FALSE(profile.contains("temporaryPassword"));

  // The same numbers again: the server refuses them by the stored students, naming the row and the roll
  // number.
  QList<StudentImportRow> again = pipelineStudents(1);
  // Calls the server check directly, past the importer, so that the raw answer can be examined.
  const QVariantMap answer = await(read(cloudFunctionsServiceProvider)
                                       .validateBulkImport("s1", ImportPipeline::validationMaps(again)));
  EXPECT_EQ(answer.value("valid"), false);
  EXPECT_TRUE(answer.value("errors").toStringList().contains("Row 2: Roll Number 1 already exists"))
      << answer.value("errors").toStringList().join("; ").toStdString();

  const StudentImportBatch recorded = StudentImportBatch::fromFirestore(
      *result.batchId, await(db().doc("schools/s1/student_imports/" + *result.batchId).get()).data());
  EXPECT_EQ(await(importer().rollbackBatch(recorded, "s1")), 2);
  // The codes come from the import's result, because the rollback has already deleted the student
  // records.
  for (const CreatedStudentRecord& record : result.createResult.records) {
    EXPECT_FALSE(loginOf(record.studentIdCode)) << record.studentIdCode.toStdString();
  }
}

}  // namespace
