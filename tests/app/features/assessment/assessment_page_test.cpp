// The assessment screen: its figures and lists, and the add and edit dialogs with their failures.
#include "assessment_fixture.h"

#include "features/assessment/presentation/assessment_page.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include "support/open_dialogs.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

namespace {

using namespace assessment_test;

// Each test opens the real page on the fixture's container and drives it through the page's own
// accessors and the object names inside its dialogs.
class AssessmentPageTest : public AssessmentDevice {
 protected:
  // The order matters: open dialogs go first, then the window with the page in it, then the events
  // still queued, and only then does the base class end the device that the page was built on.
  void TearDown() override {
    deleteOpenDialogs();
    window.reset();
    drainEvents();
    AssessmentDevice::TearDown();
  }
  // Puts the page in a window that the fixture holds, so a test uses the returned pointer but does
  // not delete it. Draining the events lets the page finish its first load before any figure is
  // read.
  AssessmentPage* open() {
    auto* page = new AssessmentPage(*container);
    window = showInWindow(page, 1280, 720);
    drainEvents();
    return page;
  }
  // Fields are found by object name with "Box" added, so "manualMarksMax" reaches the TextField
  // named "manualMarksMaxBox".
  static void type(AppDialog* dialog, const QString& field, const QString& text) {
    dialog->findChild<TextField*>(field + "Box")->setText(text);
  }

  std::unique_ptr<QWidget> window;
};

TEST_F(AssessmentPageTest, ShowsTheClassFiguresAndTheEightNewestQuizzes) {
  // Odd days are Science and even days Maths, with day % 3 right answers out of 3. Days 1, 4, 7
  // and 10 score 1/3, days 2, 5, 8 and 11 score 2/3, and days 3, 6, 9 and 12 score 0.
  for (int day = 1; day <= 12; ++day) {
    putQuiz("quiz_" + QString::number(day), quizResult(day % 2 ? "Science" : "Maths", day % 3, 3, day,
                                                       "Chapter_" + QString::number(day) + "_Light"));
  }
  AssessmentPage* page = open();
  EXPECT_FALSE(page->showsProgress());
  EXPECT_EQ(page->figure("Students"), "3");
  EXPECT_EQ(page->figure("Attendance"), "67%");  // two present, one late
  EXPECT_EQ(page->figure("Quizzes"), "12");
  // Shares 1/3, 2/3, 0 four times each: the mean 1/3 shows as 33%.
  EXPECT_EQ(page->figure("Avg Quiz"), "33%");
  // Each subject has six quizzes whose shares add up to 2, as in Science: 1/3 + 0 + 2/3 + 1/3 + 0
  // + 2/3. Both means are therefore 2/6, or 33%.
  EXPECT_EQ(page->subjectRows(), (QStringList{"Maths 33%", "Science 33%"}));
  QStringList newest;
  // Eight of the twelve remain, days 12 down to 5, and the underscores of the stored chapter show
  // as spaces: "Chapter_12_Light" becomes "Chapter 12 Light".
  for (int day = 12; day >= 5; --day) newest << "Chapter " + QString::number(day) + " Light";
  EXPECT_EQ(page->quizTitles(), newest);
}

TEST_F(AssessmentPageTest, AverageSharesRoundHalvesAwayFromZero) {
  // 0.666 shows 67; 1/8 is 12.5 exactly, which goes up to 13 (C's printf would give 12).
  for (const auto& [result, shown] : std::vector<std::pair<QuizResult, QString>>{
           {quizResult("Science", 333, 500, 1), "67%"}, {quizResult("Science", 1, 8, 1), "13%"}}) {
    // With the box emptied, the one quiz stored next is the whole average.
    quizBox().clear();
    putQuiz("quiz_1", result);
    // Each run of the program loads its figures once.
    const std::unique_ptr<kit::ProviderContainer> run = start(extraOverrides());
    // Declared after its container, so the page is destroyed before the container it uses.
    AssessmentPage page(*run);
    EXPECT_EQ(page.figure("Avg Quiz"), shown);
    // One quiz makes the subject's mean equal to the overall mean, so both places must round the
    // same way.
    EXPECT_EQ(page.subjectRows(), QStringList{"Science " + shown});
  }
}

TEST_F(AssessmentPageTest, ANewMarkIsStoredAndListedFirstWhileTheFiguresStay) {
  AssessmentPage* page = open();
  EXPECT_EQ(page->markTitles(), QStringList());
  // Added behind the page's back once it is open, so the page has to follow the notifier. It also
  // gives the dialog's mark an older one to stand above.
  ASSERT_EQ(assessment().addManualMark("s02", "Ravi Kumar", "Maths", AssessmentType::oral, 7, 10),
            std::nullopt);
  drainEvents();

  AppDialog* dialog = page->openAddDialog();
  ASSERT_TRUE(dialog);
  auto* student = dialog->findChild<SelectBox*>("manualMarksStudentBox");
  ASSERT_TRUE(student);
  EXPECT_EQ(student->value(), "s01");  // the first student
  // The type is left at this default, which is why the new line below reads "exam".
  EXPECT_EQ(dialog->findChild<SelectBox*>("manualMarksTypeBox")->value(), "exam");
  ASSERT_TRUE(student->choose("s03"));
  type(dialog, "manualMarksSubject", "गणित");
  type(dialog, "manualMarksMarks", "9.5");
  type(dialog, "manualMarksMax", "twenty");  // not a number: 10
  // A closed dialog may be deleted or merely hidden. The guarded pointer turns null on deletion,
  // so the check below accepts both without touching a dead object.
  const QPointer<AppDialog> shown(dialog);
  dialog->button(1)->click();
  drainEvents();
  EXPECT_FALSE(shown && shown->isVisible());
  // The dialog's mark comes before the one added earlier. Its line shows the typed 9.5 over the
  // fallback maximum 10, and whole numbers get one decimal too: 7 is shown as 7.0.
  EXPECT_EQ(page->markTitles(), (QStringList{"सीता देवी — गणित", "Ravi Kumar — Maths"}));
  EXPECT_EQ(page->markLines(), (QStringList{"exam · 9.5/10.0", "oral · 7.0/10.0"}));
  EXPECT_EQ(AssessmentNotifier::readManualMarks().first().studentId, "s03");
  EXPECT_EQ(page->figure("Students"), "3");
}

// Marks above the maximum or below 0, and a maximum of 0 or less, are refused in the dialog with the
// reason; nothing is stored and the dialog stays with what was typed.
TEST_F(AssessmentPageTest, MarksOutsideZeroToTheMaximumAreRefusedAndNothingIsStored) {
  AssessmentPage* page = open();
  // The first three rows break the range 0 to 10, and the last two have a maximum that is itself
  // refused. With 5 out of -10 the marks are also above the maximum, yet the message is about the
  // maximum, so that check comes first.
  const struct {
    const char* marks;
    const char* maximum;
    const char* message;
  } cases[] = {
      {"15", "10", "अंक सहेजे नहीं गए: अंक 0 से 10.0 तक होने चाहिए"},
      {"-1", "10", "अंक सहेजे नहीं गए: अंक 0 से 10.0 तक होने चाहिए"},
      {"10.5", "10", "अंक सहेजे नहीं गए: अंक 0 से 10.0 तक होने चाहिए"},
      {"0", "0", "अंक सहेजे नहीं गए: अधिकतम अंक 0 से अधिक होने चाहिए"},
      {"5", "-10", "अंक सहेजे नहीं गए: अधिकतम अंक 0 से अधिक होने चाहिए"},
  };
  for (const auto& c : cases) {
    AppDialog* dialog = page->openAddDialog();
    ASSERT_TRUE(dialog);
    type(dialog, "manualMarksMarks", c.marks);
    type(dialog, "manualMarksMax", c.maximum);
    dialog->button(1)->click();
    drainEvents();
    EXPECT_TRUE(dialog->isVisible()) << c.marks;
    auto* line = dialog->findChild<AppText*>("manualMarkError");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), c.message) << c.marks << "/" << c.maximum;
    // Closes the refused dialog without saving, so the next case starts from a fresh one and the
    // empty store after the loop speaks for all five.
    dialog->reject();
    drainEvents();
  }
  EXPECT_TRUE(AssessmentNotifier::readManualMarks().isEmpty());
  EXPECT_EQ(page->markTitles(), QStringList());

  // The full marks are marks; an edit is held to the mark's own maximum.
  ASSERT_EQ(assessment().addManualMark("s01", "Asha Verma", "Science", AssessmentType::exam, 10, 10),
            std::nullopt);
  drainEvents();
  AppDialog* edit = page->openEditDialog(assessment().state().manualMarks.first().id);
  ASSERT_TRUE(edit);
  type(edit, "editMarkMarks", "15");
  edit->button(1)->click();
  drainEvents();
  EXPECT_TRUE(edit->isVisible());
  EXPECT_EQ(edit->findChild<AppText*>("manualMarkError")->text(), "अंक सहेजे नहीं गए: अंक 0 से 10.0 तक होने चाहिए");
  // Neither the stored mark nor the line on the page took over the refused 15.
  EXPECT_EQ(AssessmentNotifier::readManualMarks().first().marks, 10);
  EXPECT_EQ(page->markLines(), QStringList{"exam · 10.0/10.0"});
}

TEST_F(AssessmentPageTest, EditingWithTextThatIsNoNumberKeepsTheOldMarks) {
  ASSERT_EQ(assessment().addManualMark("s01", "Asha Verma", "Science", AssessmentType::exam, 8, 10),
            std::nullopt);
  const QString id = assessment().state().manualMarks.first().id;
  AssessmentPage* page = open();
  // An id that no mark has gives no dialog at all.
  EXPECT_EQ(page->openEditDialog("unknown"), nullptr);

  // The order of the rounds matters: the two texts that are no number must leave the original 8,
  // and only then does " 6.5 " change it. The spaces around a number are ignored.
  for (const auto& [typed, line] : std::vector<std::pair<QString, QString>>{
           {"eight", "exam · 8.0/10.0"}, {"", "exam · 8.0/10.0"}, {" 6.5 ", "exam · 6.5/10.0"}}) {
    AppDialog* dialog = page->openEditDialog(id);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->titleText()->text(), "Edit — Asha Verma");
    type(dialog, "editMarkMarks", typed);
    dialog->button(1)->click();
    drainEvents();
    EXPECT_EQ(page->markLines(), QStringList{line}) << typed.toStdString();
  }
  EXPECT_EQ(AssessmentNotifier::readManualMarks().first().marks, 6.5);
}

TEST_F(AssessmentPageTest, AFailedStoreIsShownInRedAndTheDialogStaysOpen) {
  AssessmentPage* page = open();
  AppDialog* dialog = page->openAddDialog();
  // The boxes are closed only after the dialog is open, so it is the save that meets the failure
  // and not the loading of the page.
  kit::BoxStore::instance().closeAll();
  dialog->button(1)->click();
  drainEvents();
  ASSERT_TRUE(dialog->isVisible());
  auto* error = dialog->findChild<AppText*>("manualMarkError");
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->isVisible());
  // Only the fixed start of the message is compared; what follows it is the reason for the
  // failure.
  EXPECT_TRUE(error->text().startsWith("अंक सहेजे नहीं गए: ")) << error->text().toStdString();
  EXPECT_EQ(error->options().color, AppColors::danger);
  // A mark that could not be stored must not appear in the list either.
  EXPECT_EQ(page->markTitles(), QStringList());
}

TEST_F(AssessmentPageTest, AClassWithoutStudentsOffersNoSave) {
  // Set before the page opens, so its first load already finds an empty class.
  roster = {};
  AssessmentPage* page = open();
  AppDialog* dialog = page->openAddDialog();
  ASSERT_TRUE(dialog);
  // Button 1 is the one that saves in the other tests, so null here means there is nothing to
  // press.
  EXPECT_EQ(dialog->button(1), nullptr);
  auto* line = dialog->findChild<AppText*>("manualMarksNoStudents");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text(), "इस कक्षा में कोई छात्र नहीं");
  EXPECT_EQ(page->figure("Students"), "0");
  EXPECT_EQ(page->markTitles(), QStringList());
}

TEST_F(AssessmentPageTest, TheSampleStudentsGetNoMarks) {
  roster = demoRoster("Class_8");
  AssessmentPage* page = open();
  AppDialog* dialog = page->openAddDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->button(1), nullptr);
  EXPECT_TRUE(dialog->findChild<AppText*>("manualMarksNoStudents"));
  // Sample students are not offered for choice: the dialog treats a sample roster like an empty
  // class.
  EXPECT_EQ(dialog->findChild<SelectBox*>("manualMarksStudentBox"), nullptr);
}

}  // namespace
