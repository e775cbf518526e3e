/*
 * Runs StudentFirestoreService against the test cloud of PeopleDevice, through creating, updating,
 * reading, watching, importing and deleting students. Tests mostly put documents in place, await a
 * service call and then read the stored documents back, so they check what was written and not
 * just what was returned. The thread through many of them is the student code: single creations
 * and import batches draw on one running number per prefix, year and class. Faults set on cloudApp
 * slow down calls or fail the next one, so it matters which call comes right after failNext.
 */
#include "core/people/student_firestore_service.h"

#include "support/started_task.h"

#include "people_device.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using lumora::test::await;

// Profiles and rows built here default to Class_8, so the codes they get share one sequence, and
// class8Code(n) gives the code expected at number n.
class StudentFirestoreServiceTest : public lumora::test::PeopleDevice {
 protected:
  static StudentProfile class8Student(const QString& id, const QString& code = {}) {
    StudentProfile p;
    p.id = id;
    p.schoolId = "s1";
    p.studentIdCode = code;
    p.name = "Riya";
    p.rollNumber = "4";
    p.className = "Class_8";
    p.status = UserAccountStatus::approved;
    return p;
  }
  // The two parents and the two mobiles get different values, so a test can tell which input ended
  // up under which stored key.
  static StudentImportRow class8Row(int number, const QString& roll) {
    StudentImportRow row;
    row.rowIndex = number;
    row.name = "Student " + roll;
    row.rollNumber = roll;
    row.className = "Class_8";
    row.section = "B";
    row.fatherName = "Sunil";
    row.motherName = "Asha";
    row.email = "home@x.in";
    row.mobile = "9000000001";
    row.parentMobile = "9000000002";
    return row;
  }
  // Reads the code from the stored document, not from what the service returned.
  QString codeOf(const QString& id) { return studentDoc(id).data().value("studentIdCode").toString(); }
};

TEST_F(StudentFirestoreServiceTest, ACreatedStudentTakesAGeneratedCodeUnderItsOwnIdOrANewOne) {
  // The code the profile already carries is replaced by a generated one, while its id is kept.
  EXPECT_EQ(await(students().createStudent("SCH", class8Student("st-1", "STU-1700000000000"))), "st-1");
  const cloud::DocumentSnapshot first = studentDoc("st-1");
  ASSERT_TRUE(first.exists());
  EXPECT_EQ(first.data().value("studentIdCode").toString(), class8Code(1));
  EXPECT_TRUE(first.data().value("createdAt").toTimestamp().has_value());
  EXPECT_EQ(first.data().keys().size(), 28);  // the 27 keys of the record and "createdAt"

  // An empty id asks the service to make one up. The code is number 2 because st-1 already took
  // number 1 in the same class.
  const QString id = await(students().createStudent("SCH", class8Student({})));
  EXPECT_FALSE(id.isEmpty());
  EXPECT_EQ(codeOf(id), class8Code(2));
}

TEST_F(StudentFirestoreServiceTest, TwoCreationsThatReadBeforeEitherWritesGetDifferentCodes) {
  // Every call to the service waits a little, so the second creation reads the students while the
  // first is still on its way: both see none.
  cloudApp->faults().setDelay(std::chrono::milliseconds(5));
  // StartedTask sets the creation going without waiting for it. Awaiting the first before starting
  // the second would let the second see the first one's code, and the clash would not be tested.
  lumora::test::StartedTask<QString> one(students().createStudent("SCH", class8Student("st-a")));
  lumora::test::StartedTask<QString> two(students().createStudent("SCH", class8Student("st-b")));
  ASSERT_TRUE(one.finish());
  ASSERT_TRUE(two.finish());
  cloudApp->faults().setDelay(std::chrono::milliseconds(0));
  const QStringList codes{codeOf(one.result()), codeOf(two.result())};
  // Which creation wins number 1 is not fixed, so the test asks that both codes appear, in either
  // order.
  EXPECT_TRUE(codes.contains(class8Code(1)) && codes.contains(class8Code(2)))
      << codes.join(' ').toStdString();
}

TEST_F(StudentFirestoreServiceTest, TheCodeFollowsTheHighestGivenEvenWhenItsStudentIsGone) {
  // One student with number 7 and none below it: the next must be 8, so the number comes from the
  // highest code and not from the count of students.
  storeStudent("old", {{"studentIdCode", class8Code(7)}, {"className", "Class_8"}});
  await(students().createStudent("SCH", class8Student("st-1")));
  EXPECT_EQ(codeOf("st-1"), class8Code(8));
  // With st-1 gone, 7 is again the highest code on a stored student. Getting 9 next, not 8, shows
  // that the last number given is remembered apart from the student documents, so a deleted
  // student's code is not handed to someone else.
  await(students().deleteStudent("s1", "st-1"));
  await(students().createStudent("SCH", class8Student("st-2")));
  EXPECT_EQ(codeOf("st-2"), class8Code(9));
  // Another class, year or prefix counts on its own.
  StudentProfile ninth = class8Student("st-3");
  ninth.className = "Class_9";
  await(students().createStudent("abc", ninth));
  // The prefix "abc" is stored in upper case, and the new sequence starts at 1 although Class_8
  // has reached 9.
  EXPECT_EQ(codeOf("st-3"), "ABC" + QString::number(kit::LocalDateTime::now().year()) + "-09-0001");
}

// School and student ids become segments of a document path. A slash would address another level,
// and "." and ".." are not valid document ids in Firestore, so the service throws before it
// touches the cloud.
TEST_F(StudentFirestoreServiceTest, AnIdThatIsNotOnePathSegmentWritesNothing) {
  for (const QString& bad : {QStringLiteral("a/b"), QStringLiteral(".."), QStringLiteral(".")}) {
    SCOPED_TRACE(bad.toStdString());
    EXPECT_THROW(await(students().createStudent("SCH", class8Student(bad))), std::invalid_argument);
    StudentProfile elsewhere = class8Student("st-1");
    elsewhere.schoolId = bad;
    EXPECT_THROW(await(students().createStudent("SCH", elsewhere)), std::invalid_argument);
    EXPECT_THROW(await(students().updateStudent(elsewhere)), std::invalid_argument);
    EXPECT_THROW(await(students().deleteStudent("s1", bad)), std::invalid_argument);
    EXPECT_THROW(await(students().fetchStudents(bad)), std::invalid_argument);
  }
  // Creation accepts an empty id and makes a new one, but an update has no document to go to
  // without it.
  StudentProfile unstored = class8Student({});
  EXPECT_THROW(await(students().updateStudent(unstored)), std::invalid_argument);
  EXPECT_EQ(documentsIn("students"), 0);
}

TEST_F(StudentFirestoreServiceTest, AnUpdateOverwritesTheRecordsKeysAndKeepsTheOthers) {
  storeStudent("st-1", {{"name", "Old"},
                        {"photoUrl", "http://old"},
                        {"importBatchId", "b1"},
                        {"qrPayload", class8Code(1)},
                        {"studentIdCode", class8Code(1)}});
  StudentProfile changed = class8Student("st-1", class8Code(1));
  changed.name = "Riya";
  // The profile has no photo, so the update must clear the stored one. Keys that do not belong to
  // the record, such as "importBatchId", and the creation time have to survive, which rules out
  // replacing the whole document.
  await(students().updateStudent(changed));
  const cloud::Map stored = studentDoc("st-1").data();
  EXPECT_EQ(stored.value("name").toString(), "Riya");
  // Looking the key up with find tells a key that holds null from a key that is absent.
  ASSERT_NE(stored.find("photoUrl"), nullptr);
  EXPECT_TRUE(stored.find("photoUrl")->isNull());
  EXPECT_EQ(stored.value("createdAt").toTimestamp(), cloud::Timestamp::fromMicros(1'700'000'000'000'000));
  EXPECT_EQ(stored.value("importBatchId").toString(), "b1");
  EXPECT_EQ(stored.value("qrPayload").toString(), class8Code(1));
}

TEST_F(StudentFirestoreServiceTest, ReadsTakeTheClassExactlyAndWatchingSortsByRollNumberAsText) {
  storeStudent("a", {{"rollNumber", "2"}, {"className", "Class_8"}});
  storeStudent("b", {{"rollNumber", "10"}, {"className", "class_8"}});
  storeStudent("c", {{"rollNumber", "1"}, {"className", "Class_8 "}});
  storeStudent("d", {{"rollNumber", "3"}, {"className", "Class_8"}});
  QStringList ids;
  for (const StudentProfile& s : await(students().fetchByClass("s1", "Class_8"))) ids << s.id;
  // The order of fetchByClass is not part of what is checked, so the ids are sorted before
  // comparing. "class_8" and "Class_8 " with its trailing space both stay out.
  ids.sort();
  EXPECT_EQ(ids, (QStringList{"a", "d"}));
  const QList<StudentProfile> all = await(students().fetchStudents("s1"));
  EXPECT_EQ(all.size(), 4);
  // Stored without "schoolId", they belong to the school they were read from (an update goes back there).
  EXPECT_EQ(all.value(0).schoolId, "s1");

  await(students().deleteStudent("s1", "d"));
  // The listener below writes into feeds by reference, so feeds is declared before the
  // subscription and outlives it.
  std::vector<StudentListFeed> feeds;
  kit::BroadcastStream<StudentListFeed> stream = students().watchStudents("s1");
  kit::Subscription sub = stream.listen([&](const StudentListFeed& f) { feeds.push_back(f); });
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !feeds.empty(); }));
  QStringList rolls;
  for (const StudentProfile& s : feeds.back().students) rolls << s.rollNumber;
  // As text "10" sorts before "2"; by number the order would be 1, 2, 10.
  EXPECT_EQ(rolls, (QStringList{"1", "10", "2"}));
  EXPECT_EQ(feeds.back().error, std::nullopt);

  // A document that does not read makes the snapshot an error, not a shorter list.
  storeStudent("e", {{"rollNumber", "5"}, {"hostelRequired", "yes"}});
  // "hostelRequired" holds text that the record cannot read. The feed then carries an error naming
  // the field and an empty list, so a watcher is not shown a list that silently lacks a student.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return feeds.back().error.has_value(); }));
  EXPECT_TRUE(feeds.back().students.isEmpty());
  EXPECT_NE(feeds.back().error->indexOf("hostelRequired"), -1) << feeds.back().error->toStdString();
  EXPECT_THROW(await(students().fetchStudents("s1")), std::invalid_argument);
}

TEST_F(StudentFirestoreServiceTest, ABatchGivesRowsTheNextCodesAndAFailedRowTakesNone) {
  // The failing row sits between two good ones, so a code used up by it would show as a gap: row 3
  // would get number 3 where 2 is expected.
  StudentImportRow broken = class8Row(2, "R2");
  broken.address = QString(1'100'000, 'x');  // over the size of a document
  StudentImportRow motherOnly = class8Row(3, "R3");
  // Without a father's name the mother's is stored as "parentName"; row 1 has both and stores the
  // father's.
  motherOnly.fatherName.clear();
  const BulkCreateResult result =
      await(students().bulkCreateStudents("batch-1", {class8Row(1, "R1"), broken, motherOnly}, "SCH", "s1"));
  EXPECT_EQ(result.created, 2);
  EXPECT_EQ(result.failed, 1);
  ASSERT_EQ(result.errors.size(), 1);
  EXPECT_TRUE(result.errors[0].startsWith("Row 2 (R2): ")) << result.errors[0].toStdString();
  ASSERT_EQ(result.records.size(), 2);
  EXPECT_EQ(result.records[0].studentIdCode, class8Code(1));
  EXPECT_EQ(result.records[1].studentIdCode, class8Code(2));
  // A failed row leaves no record, so positions in records and in the input differ: the second
  // record belongs to the third row. That is why a record carries its row along.
  EXPECT_EQ(result.records[1].row, motherOnly);
  EXPECT_EQ(documentsIn("students"), 2);

  const cloud::Map third = studentDoc(result.records[1].studentId).data();
  EXPECT_EQ(third.value("studentIdCode").toString(), class8Code(2));
  EXPECT_EQ(third.value("qrPayload").toString(), class8Code(2));
  EXPECT_EQ(third.value("importBatchId").toString(), "batch-1");
  EXPECT_EQ(third.value("status").toString(), "approved");
  // The row's "email" is stored as the parent's address, while its "mobile" is the student's own
  // number.
  EXPECT_EQ(third.value("parentName").toString(), "Asha");
  EXPECT_EQ(third.value("parentEmail").toString(), "home@x.in");
  EXPECT_EQ(third.value("studentMobile").toString(), "9000000001");
  EXPECT_EQ(third.value("parentMobile").toString(), "9000000002");
  EXPECT_EQ(third.value("section").toString(), "B");
  EXPECT_TRUE(third.value("createdAt").toTimestamp().has_value());
  EXPECT_EQ(studentDoc(result.records[0].studentId).data().value("parentName").toString(), "Sunil");

  // The next creation continues after the batch.
  await(students().createStudent("SCH", class8Student("st-9")));
  EXPECT_EQ(codeOf("st-9"), class8Code(3));
}

TEST_F(StudentFirestoreServiceTest, CodesRunOnPerClassAcrossTheCommitsOfALargeBatch) {
  storeStudent("old", {{"studentIdCode", class8Code(5)}, {"className", "Class_8"}});
  QList<StudentImportRow> rows;
  // Eleven rows more than one commit holds, so the batch needs a second commit and the numbering
  // has to carry on across the break.
  const int count = StudentFirestoreService::kRowsPerCommit + 11;
  for (int i = 0; i < count; ++i) {
    StudentImportRow row = class8Row(i + 1, QString::number(i + 1));
    // Alternating classes keep two sequences running side by side through both commits.
    if (i % 2) row.className = "Class_9";
    rows << row;
  }
  const BulkCreateResult result = await(students().bulkCreateStudents("b", rows, "SCH", "s1"));
  ASSERT_EQ(result.created, count);
  // These hold the last number used: "old" has 5, so the first Class_8 row gets 6 and the first
  // Class_9 row gets 1. The loop relies on records coming back in row order.
  int eighth = 5;
  int ninth = 0;
  const QString year = QString::number(kit::LocalDateTime::now().year());
  for (const CreatedStudentRecord& record : result.records) {
    const bool inEighth = record.row.className == "Class_8";
    const QString expected = inEighth
                                 ? class8Code(++eighth)
                                 : "SCH" + year + "-09-" + QString::number(++ninth).rightJustified(4, '0');
    ASSERT_EQ(record.studentIdCode, expected) << "row " << record.row.rowIndex;
  }
  EXPECT_EQ(documentsIn("students"), count + 1);
}

TEST_F(StudentFirestoreServiceTest, ABatchFailsWholeOnlyWhenItsFirstReadFails) {
  // The fault hits the batch's first cloud call, the read that the numbering depends on. No row
  // has been tried by then, so the call throws instead of returning a result with failed rows.
  cloudApp->faults().failNext("permission-denied");
  EXPECT_THROW(await(students().bulkCreateStudents("b", {class8Row(1, "1")}, "SCH", "s1")),
               cloud::CloudException);
  EXPECT_EQ(documentsIn("students"), 0);
}

TEST_F(StudentFirestoreServiceTest, ARollbackCountsTheDeletionsThatSucceeded) {
  for (const QString id : {"a", "b", "c"}) storeStudent(id, {{"name", id}});
  // Deletions go one by one in the order given, so the fault falls on "a" and the other two still
  // go through.
  cloudApp->faults().failNext("unavailable");  // the first deletion
  EXPECT_EQ(await(students().rollbackImportBatch("s1", {"a", "b", "c"})), 2);
  EXPECT_TRUE(studentDoc("a").exists());
  EXPECT_FALSE(studentDoc("b").exists());
  EXPECT_FALSE(studentDoc("c").exists());
  // The bad id "a/x" makes deleteStudent throw, but a rollback just leaves it out of the count and
  // goes on to "a", which survived the first attempt.
  EXPECT_EQ(await(students().rollbackImportBatch("s1", {"a/x", "a"})), 1);
}

}  // namespace
