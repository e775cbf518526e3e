/*
 * Runs the parent import against an embedded cloud with two stored students. Each import row is
 * matched to a student; a match creates a parent document and copies the contact details onto the
 * student, while a row that fails is reported by its row number and does not stop the others. The
 * result's records give the new ids, which the rollback takes to delete the parents again. What
 * was stored is read back through the server's own access, past the write rules, so a refused
 * write can be told from one that is merely hidden.
 */
#include "core/people/parent_firestore_service.h"

#include "cloud/document_rules.h"

#include "people_device.h"

#include <gtest/gtest.h>

namespace {

using lumora::test::await;

class ParentFirestoreServiceTest : public lumora::test::PeopleDevice {
 protected:
  ParentFirestoreService& parents() { return read(parentFirestoreServiceProvider); }

  void SetUp() override {
    // The base comes first: it sets up the device and acts as the principal of s1, the school the
    // students below are stored in.
    PeopleDevice::SetUp();
    storeStudent("st-1", {{"name", "Riya"},
                          {"admissionNumber", "a-12"},
                          {"studentIdCode", "SCH2025-08-0001"},
                          {"rollNumber", "4"},
                          {"parentEmail", "kept@x.in"},
                          {"importBatchId", "b0"}});
    storeStudent("st-2", {{"name", "Aman"}, {"admissionNumber", "A-30"}, {"rollNumber", "7"}});
  }

  static ParentImportRow rowFor(int index, const QString& admission, const QString& code,
                                const QString& roll) {
    ParentImportRow row;
    row.rowIndex = index;
    // The blanks around the name matter: the parent document is checked for the trimmed name, the
    // student's copy for the name as typed.
    row.parentName = " Sunil Kumar ";
    row.mobile = "9000000003";
    row.relation = "father";
    row.studentAdmissionNumber = admission;
    row.studentIdCode = code;
    row.studentRollNumber = roll;
    return row;
  }
  QList<cloud::DocumentSnapshot> parentDocs() {
    const cloud::QuerySnapshot snap = await(db().collection("schools/s1/parents").get());
    return QList<cloud::DocumentSnapshot>(snap.docs().begin(), snap.docs().end());
  }
};

TEST_F(ParentFirestoreServiceTest, ARowNamesItsStudentByAdmissionNumberThenCodeThenRollNumber) {
  const QList<StudentProfile> students = await(this->students().fetchStudents("s1"));
  struct Case {
    const char* admission;
    const char* code;
    const char* roll;
    const char* student;  // "" for none
  };
  // Letter case is ignored for admission numbers and codes. In the fourth case the unknown Z-99
  // falls through to the code, which wins with st-1 although roll number 7 belongs to st-2. The
  // row with three blanks must match nobody, even though st-2 is stored without a code.
  const Case cases[] = {{"A-12", "", "", "st-1"},
                        {"a-30", "", "", "st-2"},
                        {"Z-99", "", "7", "st-2"},
                        {"Z-99", "sch2025-08-0001", "7", "st-1"},
                        {"", "", "4", "st-1"},
                        {"", "", "", ""},
                        {"Z-99", "SCH0000-00-0000", "99", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.admission) + "/" + c.code + "/" + c.roll);
    const std::optional<qsizetype> match =
        ParentFirestoreService::matchingStudent(students, rowFor(1, c.admission, c.code, c.roll));
    // No match becomes a null text, which compares equal to the empty one in the table.
    EXPECT_EQ(match ? students[*match].id : QString(), QString::fromLatin1(c.student));
  }
}

TEST_F(ParentFirestoreServiceTest, EachMatchedRowMakesAParentAndCopiesTheContactOntoTheStudent) {
  // The unknown admission number leaves roll number 7 to decide, so this row belongs to st-2.
  ParentImportRow withMail = rowFor(1, "Z-99", "", "7");
  withMail.email = "new@x.in";
  withMail.occupation = "Farmer";
  const ParentImportRow withoutMail = rowFor(2, "A-12", "", "");
  const ParentImportRow nobody = rowFor(3, "", "", "");
  const ParentBulkCreateResult result =
      await(parents().bulkCreateParents("pb-1", {withMail, withoutMail, nobody}, "s1"));

  EXPECT_EQ(result.created, 2);
  EXPECT_EQ(result.failed, 1);
  EXPECT_EQ(result.errors, (QStringList{"Row 3: Student not found"}));
  // Records follow the order of the rows and leave out the failed one, so a position here is not a
  // position in the input.
  ASSERT_EQ(result.records.size(), 2);
  EXPECT_EQ(result.records[0].studentId, "st-2");
  EXPECT_EQ(result.records[1].studentId, "st-1");
  EXPECT_EQ(result.records[1].row, withoutMail);

  const QList<cloud::DocumentSnapshot> docs = parentDocs();
  ASSERT_EQ(docs.size(), 2);
  for (const cloud::DocumentSnapshot& doc : docs) {
    // The query's order is not that of the records, so the parent of the first row is picked by
    // its id.
    if (doc.id() != result.records[0].parentId) continue;
    const ParentProfile parent = ParentProfile::fromFirestore(doc.data());
    EXPECT_EQ(parent.name, "Sunil Kumar");
    EXPECT_EQ(parent.childIds, QStringList{"st-2"});
    EXPECT_EQ(parent.importBatchId, "pb-1");
    EXPECT_EQ(parent.email, "new@x.in");
    EXPECT_EQ(parent.occupation, "Farmer");
    EXPECT_TRUE(doc.data().value("createdAt").toTimestamp().has_value());
  }

  const cloud::Map aman = studentDoc("st-2").data();
  EXPECT_EQ(aman.value("parentName").toString(), " Sunil Kumar ");
  EXPECT_EQ(aman.value("parentMobile").toString(), "9000000003");
  EXPECT_EQ(aman.value("parentEmail").toString(), "new@x.in");
  const cloud::Map riya = studentDoc("st-1").data();
  // The row for st-1 brought no mail address, so the stored one stays while the mobile number is
  // still written.
  EXPECT_EQ(riya.value("parentEmail").toString(), "kept@x.in");
  EXPECT_EQ(riya.value("parentMobile").toString(), "9000000003");
  // The batch id of the parent import goes on the parent document alone. The student keeps b0, the
  // batch it came from itself.
  EXPECT_EQ(riya.value("importBatchId").toString(), "b0");
  EXPECT_EQ(riya.value("name").toString(), "Riya");
}

TEST_F(ParentFirestoreServiceTest, ARowWhoseStudentCannotBeUpdatedLeavesNoParent) {
  // The rule returns the reason for a refusal, or nothing to let a change through. Here the parent
  // could be written and just the student's update is refused.
  cloudApp->setDocumentWriteRules([](const cloud::WriteCaller&, const cloud::DocumentChange& change,
                                     const std::vector<cloud::DocumentChange>&) -> std::optional<QString> {
    if (change.path == "schools/s1/students/st-1") return QStringLiteral("st-1 is locked");
    return std::nullopt;
  });
  const ParentBulkCreateResult result = await(
      parents().bulkCreateParents("pb-1", {rowFor(1, "A-12", "", ""), rowFor(2, "A-30", "", "")}, "s1"));
  EXPECT_EQ(result.created, 1);
  ASSERT_EQ(result.errors.size(), 1);
  EXPECT_TRUE(result.errors[0].startsWith("Row 1: ")) << result.errors[0].toStdString();
  EXPECT_NE(result.errors[0].indexOf("st-1 is locked"), -1) << result.errors[0].toStdString();
  const QList<cloud::DocumentSnapshot> docs = parentDocs();
  ASSERT_EQ(docs.size(), 1);
  // Row 1 failed, so the first record is that of row 2 and names the one parent stored.
  EXPECT_EQ(docs[0].id(), result.records[0].parentId);
}

TEST_F(ParentFirestoreServiceTest, NothingIsCreatedWhenTheStudentsCannotBeRead) {
  // The next request is the reading of the students. Without them no row can be matched, so the
  // whole call throws instead of reporting a failure for each row.
  cloudApp->faults().failNext("permission-denied");
  EXPECT_THROW(await(parents().bulkCreateParents("pb-1", {rowFor(1, "A-12", "", "")}, "s1")),
               cloud::CloudException);
  EXPECT_TRUE(parentDocs().isEmpty());
}

TEST_F(ParentFirestoreServiceTest, ParentsReadByNameAndRollBackByCount) {
  const ParentBulkCreateResult result = await(
      parents().bulkCreateParents("pb-1", {rowFor(1, "A-30", "", ""), rowFor(2, "A-12", "", "")}, "s1"));
  // A second parent for st-1, which row 2 of the first batch already gave one: an existing parent
  // does not block another.
  ParentImportRow asha = rowFor(3, "A-12", "", "");
  asha.parentName = "Asha";
  const ParentBulkCreateResult more = await(parents().bulkCreateParents("pb-2", {asha}, "s1"));
  QStringList names;
  for (const ParentProfile& p : await(parents().fetchParents("s1"))) names << p.name;
  EXPECT_EQ(names, (QStringList{"Asha", "Sunil Kumar", "Sunil Kumar"}));

  // The ids come from both batches, so the rollback goes by the ids it is given and not by a batch
  // name. Of three deletions the first fails and the other two still run, which gives 2 and leaves
  // one document.
  const QStringList ids{result.records[0].parentId, more.records[0].parentId, result.records[1].parentId};
  cloudApp->faults().failNext("unavailable");  // the first deletion
  EXPECT_EQ(await(parents().rollbackImportBatch("s1", ids)), 2);
  EXPECT_EQ(parentDocs().size(), 1);
  EXPECT_THROW(await(parents().deleteParent("s1", "..")), std::invalid_argument);
}

}  // namespace
