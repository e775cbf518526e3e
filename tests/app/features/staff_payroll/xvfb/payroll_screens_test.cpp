// Pictures of the payroll screen (slips, a school without staff, the staff choice, the structure form
// and its refusal line) in both languages at 1280x720 and on the smart board's 1920x1080, for a person
// to look at (set LUMORA_SCREENS_DIR to keep them); each is checked for cut text too.
#include "../payroll_fixture.h"

#include "features/staff_payroll/presentation/payroll_page.h"
#include "kit/router.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/common_primary_button.h"

#include "support/open_dialogs.h"
#include "support/routed_window.h"
#include "support/screen_shots.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>

namespace {

using namespace payroll_test;

// Takes the payroll screen through its states and saves a picture of each one for every screen
// shot setting. openPage() shows the page through a route in a window of the asked size, and
// picture() stores the shot under staff_payroll/. The run without staff comes first, because the
// records written afterwards stay for the rest of the test. On the offscreen platform the test is
// skipped, but only after the base SetUp(), since TearDown() still runs.
class PayrollScreens : public PayrollTest {
 protected:
  void SetUp() override {
    PayrollTest::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
  void TearDown() override {
    deleteOpenDialogs();
    shown.close();
    PayrollTest::TearDown();
  }

  PayrollPage* openPage(QSize size) {
    // Called again for each shot, while signIn() would add the same account each time, so the
    // sign-in happens only once per test.
    if (!signedIn) signIn();
    signedIn = true;
    return qobject_cast<PayrollPage*>(shown.open(
        "/payroll", [this](const kit::RouterState&) { return new PayrollPage(*container); }, size));
  }
  // The parameter hides the member of the same name, so a dialog can be pictured as well as the
  // whole window.
  void picture(QWidget& shown, const QString& name, const ScreenShot& shot) {
    takeScreenShot(shown, "staff_payroll/" + name, shot);
  }

  RoutedWindow shown;
  bool signedIn = false;
};

TEST_F(PayrollScreens, SlipsAndNoStaff) {
  forEachScreenShot([&](const ScreenShot& shot) {
    PayrollPage* page = openPage(shot.windowSize());
    ASSERT_TRUE(page);
    drainEvents(5);
    page->generateButton()->click();
    ASSERT_TRUE(spinUntil([this] { return AppSnackBar::current(shown.window()) != nullptr; }));
    drainEvents(5);
    picture(*shown.window(), "no_staff", shot);
    // Put away before the next shot, which waits for a bar of its own.
    AppSnackBar::current(shown.window())->hide();
  });

  putStaff("t1", "Sunita Devi", 30000);
  putStaff("t2", "रमेश कुमार");
  SalarySlip slip = marchSlip();
  putSlip(slip);
  // The first slip is already stored, so the same object is changed into the second; its later
  // generatedAt puts it at the top of the list.
  slip.id = "slip2";
  slip.staffId = "t2";
  slip.staffName = "रमेश कुमार";
  slip.netPay = 41200.6;
  slip.generatedAt = kit::LocalDateTime(2026, 4, 1);
  putSlip(slip);
  forEachScreenShot([&](const ScreenShot& shot) {
    PayrollPage* page = openPage(shot.windowSize());
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([page] { return page->shownSlipIds().size() == 2; }));
    picture(*shown.window(), "slips", shot);
    page->generateButton()->click();
    ASSERT_TRUE(spinUntil([] { return openDialog("payrollStaff") != nullptr; }));
    picture(*openDialog("payrollStaff"), "staff_choice", shot);
    openDialog("payrollStaff")->button(1)->click();
    ASSERT_TRUE(spinUntil([] { return openDialog("payrollStructure") != nullptr; }));
    AppDialog* form = openDialog("payrollStructure");
    picture(*form, "structure", shot);
    // More than either member earns, 30000 for t1 and no salary for t2, so the form is refused
    // whichever one the choice starts with.
    if (auto* pf = form->findChild<QLineEdit*>("payrollPf")) pf->setText("31800");
    form->button(1)->click();
    drainEvents(5);
    picture(*form, "structure_refused", shot);
    // The refused form is still open; cancelling closes it without saving, so the next shot starts
    // from the same records.
    form->button(0)->click();
    drainEvents();
  });
}

}  // namespace
