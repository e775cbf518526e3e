// Pictures of the assessment screen (figures, quiz results and marks; an empty class) and its add dialog
// (also refusing marks above the maximum) in both languages at 1280x720 and on the smart board's
// 1920x1080, for a person to look at (set LUMORA_SCREENS_DIR to keep them); each is checked for cut
// text too.
#include "../assessment_fixture.h"

#include "features/assessment/presentation/assessment_page.h"
#include "kit/router.h"
#include "shared/widgets/app_dialog.h"

#include "support/open_dialogs.h"
#include "support/routed_window.h"
#include "support/screen_shots.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>

namespace {

using namespace assessment_test;

class AssessmentScreens : public AssessmentDevice {
 protected:
  void SetUp() override {
    AssessmentDevice::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
  void TearDown() override {
    deleteOpenDialogs();
    shown.close();
    AssessmentDevice::TearDown();
  }
  AssessmentPage* openPage(QSize size) {
    return qobject_cast<AssessmentPage*>(shown.open(
        "/assessment", [this](const kit::RouterState&) { return new AssessmentPage(*container); }, size));
  }

  RoutedWindow shown;
};

TEST_F(AssessmentScreens, EmptyClassFiguresListsAndTheAddDialog) {
  roster = {};
  marks = {};
  forEachScreenShot([&](const ScreenShot& shot) {
    AssessmentPage* page = openPage(shot.windowSize());
    ASSERT_TRUE(page);
    takeScreenShot(*shown.window(), "assessment/empty", shot);
    ASSERT_TRUE(page->openAddDialog());
    drainEvents(5);
    takeScreenShot(*openDialog("manualMarks"), "assessment/add_no_students", shot);
    deleteOpenDialogs();
  });
}

TEST_F(AssessmentScreens, FiguresListsAndTheAddDialog) {
  putQuiz("quiz_1", quizResult("Science", 9, 10, 5, "Light_Shadows_and_Reflections"));
  putQuiz("quiz_2", quizResult("गणित", 3, 5, 6, "भिन्न_और_दशमलव"));
  putQuiz("quiz_3", quizResult("English", 1, 4, 7, "The_Tsunami"));
  ASSERT_EQ(assessment().addManualMark("s03", "सीता देवी", "Hindi", AssessmentType::oral, 8, 10),
            std::nullopt);
  ASSERT_EQ(assessment().addManualMark("s01", "Asha Verma", "Science", AssessmentType::exam, 17.5, 20),
            std::nullopt);
  forEachScreenShot([&](const ScreenShot& shot) {
    AssessmentPage* page = openPage(shot.windowSize());
    ASSERT_TRUE(page);
    takeScreenShot(*shown.window(), "assessment/figures", shot);
    ASSERT_TRUE(page->openAddDialog());
    drainEvents(5);
    AppDialog* add = openDialog("manualMarks");
    takeScreenShot(*add, "assessment/add_dialog", shot);
    // Marks above the maximum are refused with their line.
    if (auto* marks = add->findChild<QLineEdit*>("manualMarksMarks")) marks->setText("15");
    if (auto* maximum = add->findChild<QLineEdit*>("manualMarksMax")) maximum->setText("10");
    add->button(1)->click();
    drainEvents(5);
    takeScreenShot(*add, "assessment/add_refused", shot);
    deleteOpenDialogs();
  });
}

}  // namespace
