// The payroll screen: the staff choice before a slip is made, the slip cards, sharing (the school's
// template when it has one, else the built-in slip) and sending with its failures shown.
#include "payroll_fixture.h"

#include "features/staff_payroll/presentation/payroll_page.h"
#include "features/template_management/data/dynamic_document_service.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/select_box.h"

#include "support/open_dialogs.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

namespace {

using namespace payroll_test;

class PayrollPageTest : public PayrollTest {
 protected:
  void TearDown() override {
    deleteOpenDialogs();
    window.reset();
    drainEvents();
    PayrollTest::TearDown();
  }
  PayrollPage* open() {
    signIn();
    auto* page = new PayrollPage(*container);
    window = showInWindow(page, 1280, 720);
    drainEvents();
    return page;
  }
  QString snack() const {
    AppSnackBar* bar = window ? AppSnackBar::current(window.get()) : nullptr;
    return bar ? bar->text() : QString();
  }
  QColor snackColour() const {
    AppSnackBar* bar = window ? AppSnackBar::current(window.get()) : nullptr;
    return bar ? bar->background() : QColor();
  }
  static QString thisMonth() { return SalarySlip::monthKeyOf(kit::LocalDateTime::now()); }

  std::unique_ptr<QWidget> window;
};

TEST_F(PayrollPageTest, GenerateAsksForTheStaffMemberFirst) {
  putStaff("t1", "Ravi Kumar", 30000);
  putStaff("t2", "Meena");
  PayrollPage* page = open();
  ASSERT_TRUE(spinUntil([page] { return page->slipLines().isEmpty() && page->isVisible(); }));

  page->generateButton()->click();
  ASSERT_TRUE(spinUntil([] { return openDialog("payrollStaff") != nullptr; }));
  AppDialog* choice = openDialog("payrollStaff");
  auto* staff = choice->findChild<SelectBox*>("payrollStaffMemberBox");
  ASSERT_TRUE(staff);
  EXPECT_EQ(staff->values(), (QStringList{"t2", "t1"}));  // by name
  ASSERT_TRUE(staff->choose("t1"));
  choice->button(1)->click();
  ASSERT_TRUE(spinUntil([page] { return page->shownSlipIds().size() == 1; }));
  EXPECT_EQ(page->slipLines(), (QStringList{"Ravi Kumar — " + thisMonth(), "Net: ₹36200"}));
  const auto structures = await(cloudApp->serverFirestore().collection("schools/s1/salary_structures").get());
  ASSERT_EQ(structures.size(), 1);
  EXPECT_EQ(structures.docs().front().data().value("staffId").toString(), "t1");

  // Cancel makes nothing.
  page->generateButton()->click();
  ASSERT_TRUE(spinUntil([] { return openDialog("payrollStaff") != nullptr; }));
  openDialog("payrollStaff")->button(0)->click();
  drainEvents(5);
  EXPECT_EQ(page->shownSlipIds().size(), 1);
}

TEST_F(PayrollPageTest, SchoolWithoutStaffGetsAMessageAndNothingIsWritten) {
  PayrollPage* page = open();
  page->generateButton()->click();
  ASSERT_TRUE(spinUntil([this] { return !snack().isEmpty(); }));
  EXPECT_EQ(snack(), "इस स्कूल में अभी कोई कर्मचारी नहीं — पहले कर्मचारी जोड़ें");
  EXPECT_EQ(openDialog("payrollStaff"), nullptr);
  EXPECT_TRUE(await(cloudApp->serverFirestore().collection("schools/s1/salary_structures").get()).empty());
  EXPECT_TRUE(await(cloudApp->serverFirestore().collection("schools/s1/salary_slips").get()).empty());
}

TEST_F(PayrollPageTest, CardsShowRoundedNetAndShareTheBuiltInSlip) {
  SalarySlip slip = marchSlip();
  slip.netPay = 41200.6;
  putSlip(slip);
  PayrollPage* page = open();
  ASSERT_TRUE(spinUntil([page] { return page->shownSlipIds().size() == 1; }));
  EXPECT_EQ(page->slipLines(), (QStringList{"Sunita Devi — 3/2026", "Net: ₹41201"}));

  ASSERT_TRUE(page->share("slip1"));
  ASSERT_TRUE(spinUntil([this] { return !share->shared.isEmpty(); }, 20000));
  const QString shared = share->shared.front();
  EXPECT_TRUE(shared.endsWith("/salary_staff_01_3_2026.pdf|Salary Slip")) << shared.toStdString();
  const ReadPdf pdf(shared.section('|', 0, 0));
  EXPECT_NEAR(pdf.pageSize().width(), 419.53, 0.01);
  EXPECT_TRUE(pdf.text().contains("₹41200.60"));
}

TEST_F(PayrollPageTest, SendShowsAFailedNoticeInRedAndKeepsTheSlipUnsent) {
  putSlip(marchSlip());
  answerCallable("sendDirectMessage", {{"sent", 0}, {"message", "WhatsApp not configured"}});
  PayrollPage* page = open();
  ASSERT_TRUE(spinUntil([page] { return page->shownSlipIds().size() == 1; }));
  ASSERT_TRUE(page->send("slip1"));
  ASSERT_TRUE(spinUntil([this] { return !snack().isEmpty(); }));
  EXPECT_EQ(snack(), "WhatsApp not configured");
  EXPECT_EQ(snackColour(), AppColors::color(AppColors::danger));
  EXPECT_FALSE(storedSlip("slip1").value("sentToStaff").toBool());
}

// A school's own salary-slip template, as the document templates will make it.
class TemplateDocuments : public DynamicDocumentService {
 public:
  QCoro::Task<std::optional<QString>> generateSalarySlipFile(School school, QString schoolId,
                                                             SalarySlip slip) override {
    asked << school.name + "|" + schoolId + "|" + slip.id;
    co_return co_await ErpExportService::savePdfBytes("%PDF-1.4 template", "template_slip.pdf");
  }
  QStringList asked;
};

class PayrollTemplateTest : public PayrollPageTest {
 protected:
  std::vector<kit::Override> extraOverrides() override {
    return {dynamicDocumentServiceProvider.overrideWithValue(templates)};
  }
  std::shared_ptr<TemplateDocuments> templates = std::make_shared<TemplateDocuments>();
};

TEST_F(PayrollTemplateTest, SchoolWithATemplateSharesTheTemplateMadeFile) {
  putSlip(marchSlip());
  PayrollPage* page = open();
  ASSERT_TRUE(spinUntil([page] { return page->shownSlipIds().size() == 1; }));
  ASSERT_TRUE(page->share("slip1"));
  ASSERT_TRUE(spinUntil([this] { return !share->shared.isEmpty(); }));
  EXPECT_TRUE(share->shared.front().endsWith("/template_slip.pdf|Salary Slip"))
      << share->shared.front().toStdString();
  EXPECT_EQ(templates->asked, QStringList{"Govt Inter College Rampur|s1|slip1"});
}

}  // namespace
