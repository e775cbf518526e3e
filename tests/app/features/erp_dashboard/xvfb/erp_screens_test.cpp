// Pictures of the ERP dashboard (the figures, the fee line and the expense bars, the chips) and of the
// ERP reports' cards in both languages at 1280x720 and on the smart board's 1920x1080, for a person to
// look at (set LUMORA_SCREENS_DIR to keep them); each is checked for cut text too.
#include "../erp_fixture.h"

#include "features/erp_dashboard/presentation/pages/erp_dashboard_page.h"
#include "features/erp_dashboard/presentation/pages/erp_reports_page.h"

#include "support/routed_window.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

using namespace erp_test;

class ErpScreens : public ErpTest {
 protected:
  void SetUp() override {
    ErpTest::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    signIn();
  }
  void TearDown() override {
    shown.close();
    ErpTest::TearDown();
  }

  RoutedWindow shown;
};

TEST_F(ErpScreens, TheDashboardWithBothChartsAndTheReportCards) {
  for (int i = 0; i < 24; ++i)
    putStudent("st" + QString::number(i), "Student " + QString::number(i), QString::number(i + 1), "Class_8",
               "90000000" + QString::number(10 + i));
  putStaff("t1", "Asha", StaffType::teacher);
  putStaff("t2", "Bina", StaffType::teacher);
  cacheStaff();
  const int feeByMonth[] = {18500, 22000, 15250, 30000, 26400, 12800};
  const int expenseByMonth[] = {12000, 15000, 11000, 18000, 14000, 16000};
  for (int back = 0; back < 6; ++back) {
    const int month = 3 - back;  // March 2026 and the five months before it
    const kit::LocalDateTime at =
        month > 0 ? kit::LocalDateTime(2026, month, 10, 9) : kit::LocalDateTime(2025, month + 12, 10, 9);
    putPayment("pay" + QString::number(back), "Student", feeByMonth[5 - back], 0, 0, at);
    putExpense("e" + QString::number(back), expenseByMonth[5 - back], at);
  }
  putDayMarks("Class_8", 24, 21);
  putExam("x1", {62, 74, 81});

  forEachScreenShot([&](const ScreenShot& shot) {
    auto* page = qobject_cast<ErpDashboardPage*>(shown.open(
        "/erp", [this](const kit::RouterState&) { return new ErpDashboardPage(*container); }, shot.windowSize()));
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([page] { return !page->isLoading(); }));
    ASSERT_TRUE(page->feeChart() && page->feeChart()->isDrawn());
    ASSERT_TRUE(page->expenseChart() && page->expenseChart()->isDrawn());
    takeScreenShot(*shown.window(), "erp_dashboard/dashboard", shot);
  });

  forEachScreenShot([&](const ScreenShot& shot) {
    auto* page = qobject_cast<ErpReportsPage*>(shown.open(
        "/erp_reports", [this](const kit::RouterState&) { return new ErpReportsPage(*container); },
        shot.windowSize()));
    ASSERT_TRUE(page);
    takeScreenShot(*shown.window(), "erp_dashboard/reports", shot);
  });
}

}  // namespace
