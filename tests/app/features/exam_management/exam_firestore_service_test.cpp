// Exam and mark documents as the service reads and writes them, the live lists, and the files of an
// exam in storage with what is written after them.
#include "exam_fixture.h"

#include "kit/stream.h"

#include <gtest/gtest.h>

namespace {

using namespace exam_test;

// Runs the exam service against the test cloud and compares its results with the raw documents and
// files on the server. Documents are either written by the service and read back directly, or put
// there directly and read by the service, so a mistake in one direction is not hidden by the same
// mistake in the other. first() turns a live list into a single value for these checks. Uploads
// are followed through to the document that receives the file's address, including the cases where
// nothing may be written.
class ExamFirestoreServiceTest : public ExamTest {
 protected:
  // The first delivery of a live list.
  template <class Feed>
  Feed first(kit::BroadcastStream<Feed> stream) {
    // The optional tells "nothing delivered yet" from an empty feed. The listener writes to it by
    // reference, and sub is declared after it so that it is destroyed first. If the wait runs out,
    // the test is marked as failed and the caller gets a default feed.
    std::optional<Feed> got;
    kit::Subscription sub = stream.listen([&got](const Feed& f) { got = f; });
    EXPECT_TRUE(spinUntil([&got] { return got.has_value(); }));
    return got.value_or(Feed{});
  }
};

TEST_F(ExamFirestoreServiceTest, ReadsTypesAndMaximumsWithTheirDefaults) {
  struct Case {
    const char* name;
    cloud::Map fields;
    ExamType type;
    double maxMarks;
  };
  // Type names match by exact case, so "Annual" falls back to unitTest just as the unknown
  // "weekly" does. A maxMarks that is stored as null counts like a missing one and gives 100.
  const std::vector<Case> cases{
      {"annual", {{"type", "annual"}, {"maxMarks", 50}}, ExamType::annual, 50.0},
      {"other case", {{"type", "Annual"}, {"maxMarks", 37.5}}, ExamType::unitTest, 37.5},
      {"unknown", {{"type", "weekly"}}, ExamType::unitTest, 100.0},
      {"none", {}, ExamType::unitTest, 100.0},
      {"half yearly", {{"type", "halfYearly"}, {"maxMarks", cloud::Value()}}, ExamType::halfYearly, 100.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SchoolExam exam = SchoolExam::fromFirestore("e1", c.fields);
    EXPECT_EQ(exam.type, c.type);
    EXPECT_EQ(exam.maxMarks, c.maxMarks);
    EXPECT_EQ(exam.title, "");
    EXPECT_EQ(exam.questionPaperUrl, std::nullopt);
  }
  // Marks stored as the integer 45 are read as the double 45.0, and the missing maximum becomes
  // 100 here as well.
  const ExamMark mark = ExamMark::fromFirestore({{"studentId", "st1"}, {"marks", 45}});
  EXPECT_EQ(mark.marks, 45.0);
  EXPECT_EQ(mark.maxMarks, 100.0);
  EXPECT_EQ(mark.aiSuggestion, std::nullopt);
}

TEST_F(ExamFirestoreServiceTest, CreatedExamsAreListedLatestFirstAndAMalformedOneIsAnError) {
  SchoolExam exam;
  exam.schoolId = "s1";
  exam.title = "Unit Test 1";
  exam.type = ExamType::monthlyTest;
  exam.maxMarks = 50;
  exam.examDate = kit::LocalDateTime(2026, 3, 5, 10);
  exam.createdBy = "u1";
  const QString id = await(exams().createExam(exam));
  EXPECT_FALSE(id.isEmpty());
  // Written straight to the server. Its day, 1 September, is after 5 March, so it has to come
  // first in the list.
  putExam("later", examFields("Half yearly", kit::LocalDateTime(2026, 9, 1)));

  const cloud::Map stored = await(db().doc("schools/s1/exams/" + id).get()).data();
  EXPECT_EQ(stored.value("type").toString(), "monthlyTest");
  EXPECT_TRUE(stored.value("questionPaperUrl").isNull());
  // The exam passed in had neither time set, so both were added by createExam.
  EXPECT_TRUE(stored.value("createdAt").toTimestamp().has_value());
  EXPECT_TRUE(stored.value("updatedAt").toTimestamp().has_value());

  const ExamListFeed feed = first(exams().watchExams("s1"));
  ASSERT_EQ(feed.error, std::nullopt);
  ASSERT_EQ(feed.exams.size(), 2);
  EXPECT_EQ(feed.exams[0].id, "later");
  EXPECT_EQ(feed.exams[1].id, id);
  SchoolExam expected = exam;
  expected.id = id;
  // The creation time is not known beforehand, so it is taken over from the feed. The id is the
  // one createExam returned.
  expected.createdAt = feed.exams[1].createdAt;
  EXPECT_EQ(feed.exams[1], expected);

  cloud::Map broken = examFields("Broken", kit::LocalDateTime(2026, 4, 1));
  // A text where a number belongs is an error, unlike a missing or null maximum, which takes the
  // default.
  broken.insert("maxMarks", "fifty");
  putExam("broken", broken);
  const ExamListFeed failed = first(exams().watchExams("s1"));
  ASSERT_TRUE(failed.error.has_value());
  EXPECT_TRUE(failed.error->contains("maxMarks")) << failed.error->toStdString();
  // One unreadable document fails the whole delivery: the two good exams stored above are not
  // listed beside the error.
  EXPECT_TRUE(failed.exams.isEmpty());
}

TEST_F(ExamFirestoreServiceTest, SavingAMarkKeepsTheUploadedAnswerSheet) {
  putExam("e1", examFields("Unit Test 1", kit::LocalDateTime(2026, 3, 5)));
  const QString url =
      await(exams().uploadAnswerSheet(QByteArray(100, 'j'), "e1", "my sheet (1).jpg", "s1", "st1"));
  // The student's id and an underscore go in front of the name. The space, the "(" and the ")"
  // become one underscore each, which gives the double underscore before the 1.
  const QString path = "schools/s1/exams/e1/answer_sheets/st1_my_sheet__1_.jpg";
  EXPECT_EQ(stored(path), QByteArray(100, 'j'));
  EXPECT_EQ(fetch(url).contentType, "image/jpeg");
  // The upload alone creates the mark document, before any marks have been entered for the
  // student.
  EXPECT_EQ(markDoc("e1", "st1").data().value("answerSheetUrl").toString(), url);

  // This mark has no answerSheetUrl. Saving it must leave the stored address alone, so a save that
  // replaced the whole document would fail below.
  ExamMark mark;
  mark.studentId = "st1";
  mark.studentName = "Ravi";
  mark.marks = 45;
  mark.maxMarks = 50;
  mark.aiSuggestion = "Excellent performance!";
  mark.enteredBy = "u1";
  await(exams().saveMark("s1", "e1", mark));
  const cloud::Map saved = markDoc("e1", "st1").data();
  EXPECT_EQ(saved.value("answerSheetUrl").toString(), url);
  EXPECT_EQ(saved.value("marks").toDouble(), 45.0);
  EXPECT_EQ(saved.value("aiSuggestion").toString(), "Excellent performance!");
  EXPECT_TRUE(saved.value("updatedAt").toTimestamp().has_value());

  const ExamMarksFeed feed = first(exams().watchMarks("s1", "e1"));
  ASSERT_EQ(feed.marks.size(), 1);
  // The feed joins what the upload and the save wrote, so the expected mark needs the address as
  // well.
  mark.answerSheetUrl = url;
  EXPECT_EQ(feed.marks.front(), mark);
}

TEST_F(ExamFirestoreServiceTest, FileNamesKeepTheirLettersAndTheKindFollowsTheEnding) {
  putExam("e1", examFields("Unit Test 1", kit::LocalDateTime(2026, 3, 5)));
  // Devanagari letters and marks stay, so that two Hindi names of one folder never share a path.
  const QString sheet = await(exams().uploadAnswerSheet(QByteArray(10, 'p'), "e1", "उत्तर.pdf", "s1", "st2"));
  EXPECT_EQ(stored("schools/s1/exams/e1/answer_sheets/st2_उत्तर.pdf"), QByteArray(10, 'p'));
  EXPECT_EQ(fetch(sheet).contentType, "application/pdf");

  // A question paper belongs to the exam, not to a student: its path has no id in front of the
  // name, and its address goes into the exam document.
  const QString paper = await(exams().uploadQuestionPaper(QByteArray(10, 'q'), "e1", "paper 1.png", "s1"));
  EXPECT_EQ(stored("schools/s1/exams/e1/question_papers/paper_1.png"), QByteArray(10, 'q'));
  EXPECT_EQ(fetch(paper).contentType, "image/jpeg");
  EXPECT_EQ(await(db().doc("schools/s1/exams/e1").get()).data().value("questionPaperUrl").toString(), paper);
}

TEST_F(ExamFirestoreServiceTest, AFailedUploadWritesNoDocument) {
  putExam("e1", examFields("Unit Test 1", kit::LocalDateTime(2026, 3, 5)));
  // Over 2 MiB an exam file needs an administrator's approval.
  const QByteArray large(3 * kMiB, 'x');
  EXPECT_EQ(deniedMessage([&] { return exams().uploadQuestionPaper(large, "e1", "q.pdf", "s1"); }),
            "Large exam file requires admin approval before Firebase upload.");
  EXPECT_EQ(deniedMessage([&] { return exams().uploadAnswerSheet(large, "e1", "a.jpg", "s1", "st1"); }),
            "Large exam file requires admin approval before Firebase upload.");
  // The address is written after the file is accepted, so a refused upload leaves the exam without
  // the field and creates no mark document.
  EXPECT_FALSE(await(db().doc("schools/s1/exams/e1").get()).data().contains("questionPaperUrl"));
  EXPECT_FALSE(markDoc("e1", "st1").exists());

  // Here the size is fine and the connection fails instead. The exception has to reach the caller,
  // again with no mark document left behind.
  cloudApp->faults().setOffline(true);
  EXPECT_THROW(await(exams().uploadAnswerSheet(QByteArray(10, 'x'), "e1", "a.jpg", "s1", "st1")),
               cloud::CloudException);
  cloudApp->faults().setOffline(false);
  EXPECT_FALSE(markDoc("e1", "st1").exists());

  EXPECT_EQ(ExamFirestoreService::refusalText(""), "Upload blocked");
}

TEST_F(ExamFirestoreServiceTest, AnIdThatNamesAnotherPathIsRefusedBeforeAnyWrite) {
  ExamMark mark;
  // Ids become parts of a document path, so one with a slash in it could address a different
  // document.
  mark.studentId = "../st1";
  EXPECT_THROW(await(exams().saveMark("s1", "e1", mark)), std::invalid_argument);
  mark.studentId = "st1";
  // With this school id the path would run through the exam "x" of school s1 instead of naming a
  // school.
  EXPECT_THROW(await(exams().saveMark("s1/exams/x", "e1", mark)), std::invalid_argument);
  EXPECT_THROW(await(exams().uploadAnswerSheet(QByteArray(10, 'x'), "e1", "a.jpg", "s1", "a/b")),
               std::invalid_argument);
  // This is where the file would lie if the slash in "a/b" were replaced by an underscore, as is
  // done with characters in file names. Ids are refused, not rewritten.
  EXPECT_EQ(stored("schools/s1/exams/e1/answer_sheets/a_b_a.jpg"), std::nullopt);
}

}  // namespace
