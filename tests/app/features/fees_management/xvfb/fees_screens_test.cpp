// Pictures of the fee desk's three tabs and the structure dialog in both languages at 1280x720 and on
// the smart board's 1920x1080, for a person to look at (set LUMORA_SCREENS_DIR to keep them); each is
// checked for cut text too.
#include "../fees_fixture.h"

#include "features/fees_management/presentation/fee_collect_tab.h"
#include "features/fees_management/presentation/fee_reports_tab.h"
#include "features/fees_management/presentation/fee_structure_tab.h"
#include "features/fees_management/presentation/fees_management_page.h"
#include "kit/router.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/select_box.h"

#include "support/open_dialogs.h"
#include "support/routed_window.h"
#include "support/screen_shots.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTabBar>

namespace {

using namespace fees_test;

// Opens the page anew for each picture size while the store and the signed-in user stay the same
// throughout the test.
class FeesScreens : public FeesTest {
 protected:
  // The base is set up before the skip, because gtest runs TearDown for a skipped test as well and
  // that calls the base's teardown.
  void SetUp() override {
    FeesTest::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
  void TearDown() override {
    deleteOpenDialogs();
    shown.close();
    FeesTest::TearDown();
  }
  // Called once for each picture, but signs in only the first time. The cast gives null if the
  // route shows some other widget, so callers check the result.
  FeesManagementPage* openPage(QSize size) {
    if (!signedIn) signIn();
    signedIn = true;
    return qobject_cast<FeesManagementPage*>(shown.open(
        "/fees", [this](const kit::RouterState&) { return new FeesManagementPage(*container); }, size));
  }
  void picture(QWidget& widget, const QString& name, const ScreenShot& shot) {
    takeScreenShot(widget, "fees_management/" + name, shot);
  }
  RoutedWindow shown;
  bool signedIn = false;
};

TEST_F(FeesScreens, TabsAndTheStructureDialog) {
  // This round has to come first: the collect tab shows its hint only while there are no
  // structures, and the data below stays for the rest of the test.
  forEachScreenShot([&](const ScreenShot& shot) {
    FeesManagementPage* page = openPage(shot.windowSize());
    ASSERT_TRUE(page);
    page->tabs()->setCurrentIndex(1);
    ASSERT_TRUE(spinUntil([page] { return !page->collectTab()->hintText().isEmpty(); }));
    picture(*shown.window(), "collect_empty", shot);
  });

  FeeStructure annual = structure("f1", 12000, "Class_8");
  annual.installments = 4;
  annual.discountPercent = 5;
  putStructure(annual);
  FeeStructure term = structure("f2", 3500, "Class_10");
  // Long and in two scripts, to put the check for cut text to the test.
  term.title = "परीक्षा शुल्क — सत्र 2025-26 (कक्षा 10 के सभी छात्रों के लिए)";
  term.dueDate = start().addDays(3);
  term.lateFeePerDay = 0;
  putStructure(term);
  putStructure(structure("f3", 8000, std::nullopt, "ABC-8-014"));
  // The only student put in a class here, so that the Class_8 fee has someone who owes it.
  putStudent("a", "Class_8", "ABC-8-001");
  await(fees().recordPayment(payment("ABC-8-014", 2500, 40)));
  await(fees().recordPayment(payment("a", 1000)));
  forEachScreenShot([&](const ScreenShot& shot) {
    FeesManagementPage* page = openPage(shot.windowSize());
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([page] { return page->structureTab()->shownIds().size() == 3; }));
    picture(*shown.window(), "structures", shot);
    AppDialog* dialog = page->structureTab()->_showAddStructure();
    ASSERT_TRUE(dialog);
    picture(*dialog, "structure_dialog", shot);
    // Button 0 closes without saving, so the next size still finds exactly three structures.
    dialog->button(0)->click();
    drainEvents();
    page->tabs()->setCurrentIndex(1);
    ASSERT_TRUE(spinUntil([page] { return page->collectTab()->showsForm(); }));
    picture(*shown.window(), "collect", shot);
    page->tabs()->setCurrentIndex(2);
    // Two debtors are expected: ABC-8-014 through its own fee and student a through the Class_8
    // fee. No student was put in Class_10, so that fee adds no line.
    ASSERT_TRUE(spinUntil([page] { return page->reportsTab()->pendingLines().size() == 2; }));
    picture(*shown.window(), "reports", shot);
  });
}

}  // namespace
