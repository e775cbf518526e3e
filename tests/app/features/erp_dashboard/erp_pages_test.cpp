// The ERP dashboard's figures, charts, chips, error and refresh, and the ERP reports read back.
#include "erp_fixture.h"

#include "core/navigation/app_bar_actions.h"
#include "core/routing/presentation/app_screens.h"
#include "features/erp_dashboard/presentation/pages/erp_dashboard_page.h"
#include "features/erp_dashboard/presentation/pages/erp_reports_page.h"
#include "shared/widgets/common_secondary_button.h"

#include "support/routed_window.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

using namespace erp_test;

// Adds a routed window to the fixture, for pages built on the test's own container.
class ErpPagesTest : public ErpTest {
 protected:
  // The window is closed and its events drained first, because its pages refer to the container
  // and must be gone before the base takes the device down.
  void TearDown() override {
    shown.close();
    drainEvents();
    ErpTest::TearDown();
  }
  // Gives null if the route shows some other page, so callers assert on it before use.
  ErpDashboardPage* openDashboard() {
    return qobject_cast<ErpDashboardPage*>(shown.open(
        "/erp", [this](const kit::RouterState&) { return new ErpDashboardPage(*container); }, {1280, 720}));
  }
  ErpReportsPage* openReports() {
    return qobject_cast<ErpReportsPage*>(shown.open(
        "/erp_reports", [this](const kit::RouterState&) { return new ErpReportsPage(*container); }, {1280, 720}));
  }
  // Loading ends on failure too, so true means only that it is over; message() tells how it went.
  // False means the wait ran out.
  static bool loaded(ErpDashboardPage* page) {
    return spinUntil([page] { return !page->isLoading(); });
  }

  RoutedWindow shown;
};

TEST_F(ErpPagesTest, TheDashboardShowsTheSchoolsFigures) {
  signIn();
  putStudent("st1", "Ravi", "1", "Class_8", "9000000001");
  putPayment("pay1", "Ravi", 1000, 50, 100, start());
  putPayment("pay2", "Sita", 284.9, 0, 0, kit::LocalDateTime(2025, 8, 20));  // only in the total
  putExpense("e1", 2500, kit::LocalDateTime(2026, 2, 10));
  putDayMarks("Class_8", 20, 18);
  ErpDashboardPage* page = openDashboard();
  ASSERT_TRUE(page);
  ASSERT_TRUE(loaded(page));
  EXPECT_EQ(page->message(), "");
  EXPECT_EQ(page->figure("Students"), "1");
  EXPECT_EQ(page->figure("Teachers"), "0");
  // 1000 + 50 - 100 = 950, and 284.9 from August makes 1234.9; the card drops the paise and
  // doesn't round up to 1235.
  EXPECT_EQ(page->figure("Fees Collected"), "₹1234");
  EXPECT_EQ(page->figure("Expenses"), "₹2500");
  // 18 of 20 marks present.
  EXPECT_EQ(page->figure("Attendance"), "90%");
  // No exam was put, so the card shows a dash and not 0%.
  EXPECT_EQ(page->figure("Exam Avg"), "—");
  // Chart points are in thousands of rupees: 950 becomes 0.95 in the current month, the last of
  // six, and the 2500 spent in February becomes 2.5 one place earlier.
  EXPECT_EQ(page->feeTrendPoints(), (QList<double>{0, 0, 0, 0, 0, 0.95}));
  EXPECT_EQ(page->expenseTrendPoints(), (QList<double>{0, 0, 0, 0, 2.5, 0}));
  EXPECT_TRUE(page->feeChart()->isDrawn());
  EXPECT_TRUE(page->expenseChart()->isDrawn());
  // Only chips whose page is built; there is no transport page.
  EXPECT_FALSE(page->chipLabels().contains("Transport"));
  for (const QString& label : page->chipLabels())
    EXPECT_NE(label, "Transport");
  // Compared with isBuilt() and not with a fixed answer, so it holds whether or not the fees page
  // is built.
  EXPECT_EQ(page->chipLabels().contains("Fees"), AppScreens::isBuilt("/fees"));

  // Figures are still found by their English label after the language changes, and the value stays
  // as it was.
  AppLocale::setHindi(true);
  drainEvents();
  EXPECT_EQ(page->figure("Attendance"), "90%");
}

TEST_F(ErpPagesTest, AFailedStudentReadShowsTheErrorAndRefreshRecovers) {
  signIn();
  // Armed before the page opens, since opening it starts the first load.
  failNextCall();
  ErpDashboardPage* page = openDashboard();
  ASSERT_TRUE(page);
  ASSERT_TRUE(loaded(page));
  EXPECT_FALSE(page->showsProgress());
  EXPECT_TRUE(page->message().startsWith("Error: ")) << page->message().toStdString();
  EXPECT_TRUE(page->message().contains("The cloud is away")) << page->message().toStdString();

  // The one fault went to the first load, so this one gets through, and the error has to give way
  // to the figures of an empty school.
  page->refreshButton()->click();
  ASSERT_TRUE(loaded(page));
  EXPECT_EQ(page->message(), "");
  EXPECT_EQ(page->figure("Fees Collected"), "₹0");
  EXPECT_EQ(page->feeTrendPoints(), QList<double>(6, 0));
}

// The exports run one after another on one page, and sharedRows() looks at the newest file, so
// each check belongs right after its export.
TEST_F(ErpPagesTest, ReportsHoldTheSchoolsRowsAndOverwriteTheirFile) {
  signIn();
  // Paid in July while the clock says March: the fees report takes payments of any date. The row
  // shows 500 - 50 = 450.
  putPayment("pay1", "Ravi Kumar", 500, 0, 50, kit::LocalDateTime(2026, 7, 9, 11), PaymentMode::bankTransfer);
  putSlip("sl1", "Asha", "3/2026", 40200);
  putSlip("sl2", "Bina", "3/2026", 38150.5, 5);
  // Given 0, 5 and 10 minutes of age, the slips are read as Asha, Bina, Chetan. Chetan's is for
  // February and so missing from the March payroll.
  putSlip("sl3", "Chetan", "2/2026", 39000, 10);
  putDayMarks("Class_8", 30, 28);
  ErpReportsPage* page = openReports();
  ASSERT_TRUE(page);
  using R = ErpReportsPage::Report;

  await(page->exportReport(R::students));
  EXPECT_EQ(page->lastFailure(), std::nullopt);
  // With no student stored yet the report is still shared, holding just its headings.
  EXPECT_EQ(sharedRows("Students"), (std::vector<QVariantList>{{"Name", "Roll", "Class", "Parent Mobile"}}));
  ASSERT_EQ(share->files.size(), 1u);
  EXPECT_EQ(QFileInfo(share->files[0].path).fileName(), "students_report.xlsx");
  EXPECT_EQ(share->files[0].text, "ERP Report");

  await(page->exportReport(R::fees));
  EXPECT_EQ(sharedRows("Fees"), (std::vector<QVariantList>{{"Student", "Amount", "Mode", "Date"},
                                                           {"Ravi Kumar", 450.0, "Bank Transfer", "9/7/2026"}}));

  await(page->exportReport(R::payroll));
  EXPECT_EQ(sharedRows("Payroll"), (std::vector<QVariantList>{{"Staff", "Month", "Net Pay"},
                                                              {"Asha", "3/2026", 40200.0},
                                                              {"Bina", "3/2026", 38150.5}}));

  await(page->exportReport(R::attendance));
  EXPECT_EQ(sharedRows("Attendance"),
            (std::vector<QVariantList>{{"Class", "Present", "Absent", "Date"}, {"Class_8", 28.0, 2.0, "15/3"}}));

  // A second export replaces the first file.
  putStudent("st1", "Ravi", "7", "Class_8", "9000000001");
  await(page->exportReport(R::students));
  // Both entries name the same path, so the rows read next show that the new export took the place
  // of the old content.
  EXPECT_EQ(share->files.back().path, share->files.front().path);
  EXPECT_EQ(sharedRows("Students"), (std::vector<QVariantList>{{"Name", "Roll", "Class", "Parent Mobile"},
                                                               {"Ravi", "7", "Class_8", "9000000001"}}));

  // This report comes out as a PDF named after the school, so its title and file name are checked
  // instead of rows.
  await(page->exportReport(R::performance));
  EXPECT_EQ(page->lastFailure(), std::nullopt);
  EXPECT_EQ(share->files.back().text, "Balance Sheet");
  EXPECT_EQ(QFileInfo(share->files.back().path).fileName(), "balance_sheet_s1.pdf");
}

TEST_F(ErpPagesTest, AFailedReportSaysWhyAndSharesNothing) {
  signIn();
  ErpReportsPage* page = openReports();
  ASSERT_TRUE(page);
  // Armed after the page is open, so that the fault is left for the export's own read.
  failNextCall();
  await(page->exportReport(ErpReportsPage::Report::students));
  ASSERT_TRUE(page->lastFailure());
  EXPECT_TRUE(page->lastFailure()->contains("The cloud is away"));
  // The failure comes before anything is handed to the share target, so no empty or half-filled
  // file is offered.
  EXPECT_TRUE(share->files.empty());
}

}  // namespace
