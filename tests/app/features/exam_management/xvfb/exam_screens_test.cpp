// Pictures of the exam list, the create dialog (also refusing an exam without a title) and the marks
// screen (one row saving, one with its evaluation) in both languages at 1280x720 and on the smart
// board's 1920x1080, for a person to look at (set LUMORA_SCREENS_DIR to keep them); each is checked for
// cut text too.
#include "../exam_pages_fixture.h"

#include "features/exam_management/presentation/mark_tile.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/text_field.h"

#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

using namespace exam_test;

class ExamScreens : public ExamPagesTest {
 protected:
  void SetUp() override {
    ExamPagesTest::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
  void picture(QWidget& shown, const QString& name, const ScreenShot& shot) {
    takeScreenShot(shown, "exam_management/" + name, shot);
  }
};

TEST_F(ExamScreens, ListDialogAndMarks) {
  signIn();
  putExam("e1", examFields("Unit Test 1", kit::LocalDateTime(2026, 3, 5), 50));
  cloud::Map annual =
      examFields("वार्षिक परीक्षा 2026 — विज्ञान", kit::LocalDateTime(2026, 9, 1), 100, "annual");
  annual.insert("questionPaperUrl", "http://files/paper.pdf");
  putExam("e2", annual);
  putExam("e3", examFields("Half Yearly Maths", kit::LocalDateTime(2026, 6, 10), 80, "halfYearly"));
  forEachScreenShot([&](const ScreenShot& shot) {
    ExamManagementPage* page = openList(shot.windowSize());
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([page] { return page->shownExamIds().size() == 3; }));
    picture(*window, "exam_list", shot);
    AppDialog* dialog = page->openCreateDialog();
    ASSERT_TRUE(dialog);
    drainEvents(5);
    picture(*dialog, "create_dialog", shot);
    // Made without a title: refused, with the line saying so.
    dialog->button(1)->click();
    drainEvents(10);
    picture(*dialog, "create_refused", shot);
    dialog->button(0)->click();
    drainEvents();
  });

  putStudent("st1", "Asha Verma");
  putStudent("st2", "रवि कुमार");
  putStudent("st3", "Meena Kumari");
  await(
      db().doc("schools/s1/exams/e1/marks/st1")
          .set({{"studentId", "st1"},
                {"studentName", "Asha Verma"},
                {"marks", 46},
                {"maxMarks", 50},
                {"aiSuggestion",
                 "Asha ne bahut accha kiya! Diagrams aur revise karein, aur practice se aur behtar hoga."}}));
  // The model answers only when the test lets it: the row stays saving meanwhile.
  useKey();
  model.setHandler([](const HttpRequestRecord&) {
    HttpReply reply = modelAnswer("Ravi ne mehnat ki hai; formulas yaad karein.");
    reply.streamed = true;
    reply.parts = {reply.body};
    reply.body.clear();
    return reply;
  });
  const SchoolExam exam = unitTest();
  forEachScreenShot([&](const ScreenShot& shot) {
    ExamMarksPage* page = openMarks(exam, shot.windowSize());
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([page] { return page->rows().size() == 3; }));
    MarkTile* ravi = page->row("st2");
    ravi->marksField()->setText("38");
    ravi->save();
    ASSERT_TRUE(spinUntil([this] { return model.openStreams() == 1; }));
    EXPECT_TRUE(ravi->isSaving());
    picture(*window, "marks", shot);
    ASSERT_TRUE(model.releasePart());
    ASSERT_TRUE(spinUntil([ravi] { return !ravi->isSaving(); }));
    await(db().doc("schools/s1/exams/e1/marks/st2").remove());
  });
}

}  // namespace
