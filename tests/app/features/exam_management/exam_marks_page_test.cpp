// The marks of one exam: the page opened without an exam, rows from the stored marks, saving with its
// checks, states and failures, and answer-sheet uploads.
#include "exam_pages_fixture.h"

#include "core/l10n/app_locale.h"
#include "features/exam_management/presentation/mark_tile.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/text_field.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace exam_test;

// Works on the rows of one exam with a maximum of 50, for two students. Each test opens the page,
// types into a row or presses its buttons, waits for the row or the message to settle and then
// compares it with the mark document on the server. No key is stored, so the evaluations are the
// built-in texts and can be predicted from the marks. The students are stored in SetUp because the
// page must find them when it opens.
class ExamMarksPageTest : public ExamPagesTest {
 protected:
  void SetUp() override {
    ExamPagesTest::SetUp();
    AppLocale::setHindi(false);
    putStudent("st1", "Asha Verma");
    putStudent("st2", "Ravi Kumar");
  }
  // The page of the unit test with both rows shown.
  ExamMarksPage* openRows() {
    signIn();
    ExamMarksPage* page = openMarks(unitTest());
    EXPECT_TRUE(page);
    // A helper that returns a value cannot use ASSERT, so failures are recorded with EXPECT and
    // the wait checks the pointer itself.
    EXPECT_TRUE(spinUntil([page] { return page && page->rows().size() == 2; }));
    return page;
  }
  static void type(MarkTile* row, const QString& text) { row->marksField()->setText(text); }
};

TEST_F(ExamMarksPageTest, WithoutAnExamItLeadsToTheExamList) {
  signIn();
  auto* page = qobject_cast<ExamMarksPage*>(open("/exam_marks"));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->messageText(), "Choose an exam on the Exams page");
  // The open page has to change its text with the language, without being opened again.
  AppLocale::setHindi(true);
  EXPECT_EQ(page->messageText(), "परीक्षा पृष्ठ पर परीक्षा चुनें");
  ASSERT_TRUE(page->examsButton());
  qobject_cast<QAbstractButton*>(page->examsButton())->click();
  drainEvents();
  EXPECT_EQ(router->currentLocation(), "/exams");
  EXPECT_TRUE(qobject_cast<ExamManagementPage*>(router->currentPage()));
}

TEST_F(ExamMarksPageTest, RowsStartFromTheStoredMarks) {
  // Stored before the page opens, so that the row starts out filled in.
  await(db().doc("schools/s1/exams/e1/marks/st1")
            .set({{"studentId", "st1"},
                  {"studentName", "Asha"},
                  {"marks", 45},
                  {"maxMarks", 50},
                  {"aiSuggestion", "Good work."}}));
  ExamMarksPage* page = openRows();
  MarkTile* asha = page->row("st1");
  MarkTile* ravi = page->row("st2");
  ASSERT_TRUE(asha && ravi);
  // The stored integer 45 is shown with one decimal, and the maximum in the field's label is
  // formatted the same way.
  EXPECT_EQ(asha->marksField()->text(), "45.0");
  EXPECT_EQ(asha->evaluationLine(), "🤖 Good work.");
  EXPECT_EQ(
      asha->marksField()->findChild<QLabel*>() ? asha->marksField()->findChild<QLabel*>()->text() : QString(),
      "Marks / 50.0");
  // A student without a mark document starts with an empty field, not with 0, and has no
  // evaluation line.
  EXPECT_EQ(ravi->marksField()->text(), "");
  EXPECT_EQ(ravi->evaluationLine(), std::nullopt);
  EXPECT_FALSE(ravi->isSaving());
}

TEST_F(ExamMarksPageTest, SavingWritesTheMarkThenShowsItsEvaluation) {
  ExamMarksPage* page = openRows();
  MarkTile* asha = page->row("st1");
  MarkTile* ravi = page->row("st2");
  // Held writes: both rows show their own saving state at once.
  cloudApp->faults().setDelay(std::chrono::milliseconds(300));
  type(asha, "45");
  type(ravi, "");
  // save() returns before the write is done. With 300 ms of delay both writes are still pending,
  // so the checks below see two rows saving at the same time.
  asha->save();
  ravi->save();
  EXPECT_TRUE(asha->isSaving());
  EXPECT_TRUE(ravi->isSaving());
  EXPECT_TRUE(asha->saveButton()->isLoading());
  ASSERT_TRUE(spinUntil([&] { return !asha->isSaving() && !ravi->isSaving(); }));
  cloudApp->faults().setDelay(std::chrono::milliseconds(0));

  const cloud::Map saved = markDoc("e1", "st1").data();
  EXPECT_EQ(saved.value("marks").toDouble(), 45.0);
  EXPECT_EQ(saved.value("maxMarks").toDouble(), 50.0);
  EXPECT_EQ(saved.value("studentName").toString(), "Asha Verma");
  EXPECT_EQ(saved.value("enteredBy").toString(), uid());
  // 45 of 50 is 90%, which gives the top text. It is stored with the mark as well as shown in the
  // row.
  EXPECT_EQ(saved.value("aiSuggestion").toString(), "Excellent performance!");
  EXPECT_EQ(asha->evaluationLine(), "🤖 Excellent performance!");
  // An empty field is 0 marks.
  EXPECT_EQ(markDoc("e1", "st2").data().value("marks").toDouble(), 0.0);
  // 0 of 50 is 0%, so this row gets the lowest text.
  EXPECT_EQ(ravi->evaluationLine(), "🤖 Requires focused remedial support.");

  // Rows outlive the list changing under them: what is typed stays.
  type(ravi, "30");
  // Saving one row changes the marks while the 30 in the other row is still unsaved. The same tile
  // object has to remain, or the typed text would be gone.
  asha->save();
  ASSERT_TRUE(spinUntil([&] { return !asha->isSaving(); }));
  drainEvents(10);
  EXPECT_EQ(page->row("st2"), ravi);
  EXPECT_EQ(ravi->marksField()->text(), "30");
}

// The students are read once, when the page opens: a saved mark changes the marks, not the roster.
TEST_F(ExamMarksPageTest, AChangedMarkKeepsTheRowsWithoutReadingTheStudentsAgain) {
  ExamMarksPage* page = openRows();
  MarkTile* asha = page->row("st1");
  // Added while the page is open. If a saved mark made the page read the students again, a third
  // row would appear.
  putStudent("st3", "Mohan Lal");
  type(asha, "40");
  asha->save();
  ASSERT_TRUE(spinUntil([&] { return !asha->isSaving(); }));
  drainEvents(10);
  EXPECT_EQ(page->rows().size(), 2);
  EXPECT_EQ(page->row("st1"), asha);
  EXPECT_EQ(page->row("st3"), nullptr);
}

TEST_F(ExamMarksPageTest, MarksOutsideTheRangeAndFailedSavesWriteNothing) {
  ExamMarksPage* page = openRows();
  MarkTile* asha = page->row("st1");
  // One value just above the maximum of 50 and one below 0.
  for (const QString marks : {QStringLiteral("51"), QStringLiteral("-1")}) {
    SCOPED_TRACE(marks.toStdString());
    type(asha, marks);
    asha->save();
    // The range is checked inside save() itself, so the row never enters the saving state and the
    // message is there at once.
    EXPECT_FALSE(asha->isSaving());
    EXPECT_EQ(asha->errorText(), "Marks must be between 0 and 50.0");
    drainEvents(10);
    EXPECT_FALSE(markDoc("e1", "st1").exists());
  }
  AppLocale::setHindi(true);
  // The field still holds -1 from the loop's last pass. Saving it again builds the message in the
  // language that is set now.
  asha->save();
  EXPECT_EQ(asha->errorText(), "अंक 0 और 50.0 के बीच हों");
  AppLocale::setHindi(false);

  // A failing write clears the spinner and says why.
  cloudApp->faults().failNext("internal", 1, "database down");
  // 40 is within the range, so this save passes the check and fails at the write.
  type(asha, "40");
  asha->save();
  ASSERT_TRUE(spinUntil([asha] { return !asha->isSaving(); }));
  EXPECT_TRUE(asha->errorText().contains("database down")) << asha->errorText().toStdString();
  // An evaluation may not show for a mark that was not stored.
  EXPECT_EQ(asha->evaluationLine(), std::nullopt);
  EXPECT_FALSE(markDoc("e1", "st1").exists());

  // The next save goes through and clears the message.
  asha->save();
  ASSERT_TRUE(spinUntil([asha] { return !asha->isSaving() && asha->evaluationLine().has_value(); }));
  EXPECT_EQ(asha->errorText(), "");
  EXPECT_EQ(markDoc("e1", "st1").data().value("marks").toDouble(), 40.0);
}

TEST_F(ExamMarksPageTest, AnAnswerSheetUploadSaysHowItEnded) {
  ExamMarksPage* page = openRows();
  MarkTile* ravi = page->row("st2");
  pickFile("my sheet (1).jpg", QByteArray(200, 'j'));
  ravi->answerSheetButton()->click();
  ASSERT_TRUE(spinUntil([this] { return snack() == "Answer sheet uploaded"; }));
  EXPECT_EQ(files->lastOptions.filters.front().extensions, (QStringList{"png", "jpg", "jpeg"}));
  EXPECT_EQ(stored("schools/s1/exams/e1/answer_sheets/st2_my_sheet__1_.jpg"), QByteArray(200, 'j'));
  const QString url = markDoc("e1", "st2").data().value("answerSheetUrl").toString();
  EXPECT_FALSE(url.isEmpty());

  // A mark saved afterwards keeps the sheet.
  type(ravi, "35");
  ravi->save();
  ASSERT_TRUE(spinUntil([ravi] { return !ravi->isSaving(); }));
  EXPECT_EQ(markDoc("e1", "st2").data().value("answerSheetUrl").toString(), url);

  // The old message has to go first, or the wait for a non-empty text below would be met by it
  // straight away.
  AppSnackBar::current(window.get())->hide();
  pickFile("scan.jpg", QByteArray(3 * kMiB, 'x'));
  page->row("st1")->answerSheetButton()->click();
  ASSERT_TRUE(spinUntil([this] { return !snack().isEmpty(); }));
  EXPECT_EQ(snack(), "Large exam file requires admin approval before Firebase upload.");
  // The refused sheet must not create a mark document for a student who has none.
  EXPECT_FALSE(markDoc("e1", "st1").exists());

  // An empty file ends silently.
  AppSnackBar::current(window.get())->hide();
  pickFile("empty.jpg", QByteArray());
  page->row("st1")->answerSheetButton()->click();
  // There is no message to wait for, so pending events are run for a while before checking that
  // none appeared.
  drainEvents(20);
  EXPECT_EQ(snack(), "");
}

}  // namespace
