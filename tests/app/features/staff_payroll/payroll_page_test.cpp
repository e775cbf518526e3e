// The payroll screen: the staff choice before a slip is made, the slip cards, sharing (the school's
// template when it has one, else the built-in slip) and sending with its failures shown.
#include "payroll_fixture.h"

#include "features/staff_payroll/presentation/payroll_page.h"
#include "features/template_management/data/dynamic_document_service.h"
#include "features/template_management/domain/document_template.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/select_box.h"

#include "support/open_dialogs.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <poppler-qt6.h>

#include <QFile>
#include <QLineEdit>

#include <stdexcept>

namespace {

using namespace payroll_test;

// Drives the payroll page through its buttons and checks what it shows, writes and shares. open()
// signs in and puts the page in a window; a test then acts, waits with spinUntil() for the dialog,
// card or snack bar that follows, and compares it with the stored documents. Making a slip passes
// through two dialogs, the staff choice and then the structure form, where button(1) confirms and
// button(0) cancels. PayrollTemplateTest swaps in TemplateDocuments to record what the page asks
// of the document service; the other tests run without that override.
class PayrollPageTest : public PayrollTest {
 protected:
  void TearDown() override {
    // Dialogs go first, then the window with its page, then the events this leaves behind. The
    // page was built on the container, so it has to be gone before the base fixture is torn down.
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
    // Without a window or a bar the answer is an empty text, so a test can poll this until a
    // message comes up.
    AppSnackBar* bar = window ? AppSnackBar::current(window.get()) : nullptr;
    return bar ? bar->text() : QString();
  }
  QColor snackColour() const {
    AppSnackBar* bar = window ? AppSnackBar::current(window.get()) : nullptr;
    return bar ? bar->background() : QColor();
  }
  // The page makes slips for the current month, so the expected key is taken from the clock by
  // monthKeyOf() instead of being fixed.
  static QString thisMonth() { return SalarySlip::monthKeyOf(kit::LocalDateTime::now()); }
  static QString field(AppDialog* d, const char* name) {
    auto* edit = d->findChild<QLineEdit*>(QString::fromLatin1(name));
    // A missing field gives a text that no amount equals, so the comparison fails with a readable
    // reason instead of a null pointer crash.
    return edit ? edit->text() : QStringLiteral("<no field>");
  }
  static void setField(AppDialog* d, const char* name, const QString& text) {
    if (auto* edit = d->findChild<QLineEdit*>(QString::fromLatin1(name))) edit->setText(text);
  }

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
  // Meena (t2) sorts before Ravi Kumar (t1) although t1 was stored first, so t1 has to be chosen
  // explicitly.
  EXPECT_EQ(staff->values(), (QStringList{"t2", "t1"}));  // by name
  ASSERT_TRUE(staff->choose("t1"));
  choice->button(1)->click();
  // Then the structure: nothing saved yet, so only the record's salary is filled in.
  ASSERT_TRUE(spinUntil([] { return openDialog("payrollStructure") != nullptr; }));
  AppDialog* form = openDialog("payrollStructure");
  EXPECT_EQ(field(form, "payrollBasic"), "30000");
  for (const char* name :
       {"payrollHra", "payrollTransport", "payrollOther", "payrollPf", "payrollTax", "payrollBonus"})
    EXPECT_EQ(field(form, name), "0") << name;
  setField(form, "payrollHra", "5000");
  setField(form, "payrollTransport", "2000");
  setField(form, "payrollPf", "1800");
  setField(form, "payrollBonus", "1000");
  form->button(1)->click();
  ASSERT_TRUE(spinUntil([page] { return page->shownSlipIds().size() == 1; }));
  // The net is 30000 + 5000 + 2000 + 1000 - 1800 = 36200, and the card shows it without decimals.
  EXPECT_EQ(page->slipLines(), (QStringList{"Ravi Kumar — " + thisMonth(), "Net: ₹36200"}));
  const auto structures = await(cloudApp->serverFirestore().collection("schools/s1/salary_structures").get());
  ASSERT_EQ(structures.size(), 1);
  EXPECT_EQ(structures.docs().front().data().value("staffId").toString(), "t1");
  EXPECT_EQ(structures.docs().front().data().value("hra").toDouble(), 5000);

  // Cancel makes nothing.
  page->generateButton()->click();
  ASSERT_TRUE(spinUntil([] { return openDialog("payrollStaff") != nullptr; }));
  openDialog("payrollStaff")->button(0)->click();
  // Cancelling gives no sign to wait for, so a few rounds of events leave time for a wrongly made
  // slip to appear.
  drainEvents(5);
  EXPECT_EQ(page->shownSlipIds().size(), 1);
}

// The structure entered last comes back to be changed; amounts that are no rupee amounts and a net
// pay below zero are refused with a message naming why, and nothing is written.
TEST_F(PayrollPageTest, TheSavedStructureIsOfferedAgainAndBadAmountsAreRefused) {
  putStaff("t1", "Ravi Kumar", 30000);
  PayrollPage* page = open();
  // Walks through the staff choice to the structure form. t1 is the only member, so the choice is
  // confirmed without touching the box. The checks are EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  const auto structureFor = [page] {
    page->generateButton()->click();
    EXPECT_TRUE(spinUntil([] { return openDialog("payrollStaff") != nullptr; }));
    openDialog("payrollStaff")->button(1)->click();
    EXPECT_TRUE(spinUntil([] { return openDialog("payrollStructure") != nullptr; }));
    return openDialog("payrollStructure");
  };
  AppDialog* form = structureFor();
  ASSERT_TRUE(form);
  // Reads the refusal line only while it is shown, so a hidden line counts as no error. The form
  // pointer is copied, so this keeps reading the first form even after the variable is given the
  // second one.
  const auto error = [form] {
    auto* line = form->findChild<AppText*>("payrollStructureError");
    return line && line->isVisibleTo(form) ? line->text() : QString();
  };
  // Structures and slips are both looked at, since confirming the form writes to both collections.
  const auto nothingWritten = [this] {
    return await(cloudApp->serverFirestore().collection("schools/s1/salary_structures").get()).empty() &&
           await(cloudApp->serverFirestore().collection("schools/s1/salary_slips").get()).empty();
  };
  // The first three are refused for the field itself: a negative amount, a word, and 10.005 with
  // its three decimals. 31800 is a proper amount, but with 30000 basic and nothing else the net
  // would be -1800, so that message names both totals.
  const struct {
    const char* field;
    const char* typed;
    const char* message;
  } refused[] = {
      {"payrollHra", "-5", "मकान किराया भत्ता (HRA): रुपये में राशि लिखें, जैसे 25000 या 25000.50"},
      {"payrollBasic", "abc", "मूल वेतन: रुपये में राशि लिखें, जैसे 25000 या 25000.50"},
      {"payrollBonus", "10.005", "इस महीने का बोनस: रुपये में राशि लिखें, जैसे 25000 या 25000.50"},
      {"payrollPf", "31800", "शुद्ध वेतन ₹0 से कम नहीं हो सकता: कटौती ₹31800.00 वेतन ₹30000.00 से ज़्यादा है"},
  };
  for (const auto& c : refused) {
    const QString before = field(form, c.field);
    setField(form, c.field, c.typed);
    form->button(1)->click();
    drainEvents(5);
    EXPECT_EQ(error(), c.message) << c.field;
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(nothingWritten()) << c.field;
    // The earlier value goes back in, so each round has only one bad field and its message cannot
    // come from the round before.
    setField(form, c.field, before);
  }
  // The service holds the same line for any caller.
  SalaryStructure negative = PayrollFirestoreService::structureFor(StaffProfile{}, "s1");
  negative.staffId = "t1";
  negative.pfDeduction = 1800;
  EXPECT_THROW(await(payroll().generateMonthlySlip(thisMonth(), negative, 0)), std::invalid_argument);
  // A deduction of -1 would raise the net pay, so this refusal is about the sign of the amount and
  // not about the net; it comes when the structure is saved, before a slip is asked for.
  negative.pfDeduction = -1;
  EXPECT_THROW(await(payroll().saveStructure(negative)), std::invalid_argument);
  EXPECT_TRUE(nothingWritten());

  // The same form is still open after the refusals and accepts good amounts. One decimal is
  // enough: 30000 + 1250.5 - 1800 = 29450.5, which the card rounds up to 29451.
  setField(form, "payrollHra", "1250.5");
  setField(form, "payrollPf", "1800");
  form->button(1)->click();
  ASSERT_TRUE(spinUntil([page] { return page->shownSlipIds().size() == 1; }));
  EXPECT_EQ(page->slipLines().value(1), "Net: ₹29451");

  // Next month's slip starts from what was saved, to be changed where it changed.
  form = structureFor();
  ASSERT_TRUE(form);
  // Whole amounts come back without decimals and others with two, so the 1250.5 typed above
  // returns as 1250.50.
  EXPECT_EQ(field(form, "payrollBasic"), "30000");
  EXPECT_EQ(field(form, "payrollHra"), "1250.50");
  EXPECT_EQ(field(form, "payrollPf"), "1800");
  EXPECT_EQ(field(form, "payrollBonus"), "0");
  form->button(0)->click();
}

TEST_F(PayrollPageTest, SchoolWithoutStaffGetsAMessageAndNothingIsWritten) {
  PayrollPage* page = open();
  page->generateButton()->click();
  ASSERT_TRUE(spinUntil([this] { return !snack().isEmpty(); }));
  EXPECT_EQ(snack(), "इस स्कूल में अभी कोई कर्मचारी नहीं — पहले कर्मचारी जोड़ें");
  // The message takes the place of the staff choice; an empty choice must not open behind it.
  EXPECT_EQ(openDialog("payrollStaff"), nullptr);
  EXPECT_TRUE(await(cloudApp->serverFirestore().collection("schools/s1/salary_structures").get()).empty());
  EXPECT_TRUE(await(cloudApp->serverFirestore().collection("schools/s1/salary_slips").get()).empty());
}

TEST_F(PayrollPageTest, CardsShowRoundedNetAndShareTheBuiltInSlip) {
  SalarySlip slip = marchSlip();
  // Differs from the sum of the other amounts, 40200, so the checks below show that card and PDF
  // both use the stored net: the card rounds it to 41201 and the PDF keeps 41200.60.
  slip.netPay = 41200.6;
  putSlip(slip);
  PayrollPage* page = open();
  ASSERT_TRUE(spinUntil([page] { return page->shownSlipIds().size() == 1; }));
  EXPECT_EQ(page->slipLines(), (QStringList{"Sunita Devi — 3/2026", "Net: ₹41201"}));

  ASSERT_TRUE(page->share("slip1"));
  ASSERT_TRUE(spinUntil([this] { return !share->shared.isEmpty(); }, 20000));
  // The recorder notes each share as path, a bar, then the title, which is why section('|', 0, 0)
  // gives the file's path.
  const QString shared = share->shared.front();
  EXPECT_TRUE(shared.endsWith("/salary_staff_01_3_2026.pdf|Salary Slip")) << shared.toStdString();
  // Also once handed to the share sheet the file stays where it was saved, and the page says where.
  ASSERT_TRUE(spinUntil([this] { return !snack().isEmpty(); }));
  EXPECT_EQ(snack(), "सेव हुआ: " + shared.section('|', 0, 0));
  const ReadPdf pdf(shared.section('|', 0, 0));
  EXPECT_NEAR(pdf.pageSize().width(), 419.53, 0.01);
  EXPECT_TRUE(pdf.text().contains("₹41200.60"));
}

TEST_F(PayrollPageTest, SendShowsAFailedNoticeInRedAndKeepsTheSlipUnsent) {
  putSlip(marchSlip());
  // The call succeeds but reports nobody reached, and its own message is what the page has to
  // show.
  answerCallable("sendDirectMessage", {{"sent", 0}, {"message", "WhatsApp not configured"}});
  PayrollPage* page = open();
  ASSERT_TRUE(spinUntil([page] { return page->shownSlipIds().size() == 1; }));
  ASSERT_TRUE(page->send("slip1"));
  ASSERT_TRUE(spinUntil([this] { return !snack().isEmpty(); }));
  EXPECT_EQ(snack(), "WhatsApp not configured");
  EXPECT_EQ(snackColour(), AppColors::color(AppColors::danger));
  EXPECT_FALSE(storedSlip("slip1").value("sentToStaff").toBool());
}

// The school's one salary-slip template, not marked default, makes the slip the page shares.
TEST_F(PayrollPageTest, TheSchoolsOwnSalarySlipTemplateMakesTheSharedFile) {
  // Stored in the school's own collection and left without a default mark; being the only one of
  // its type is enough for it to be used.
  DocumentTemplate own;
  own.schoolId = "s1";
  own.type = DocumentTemplateType::salarySlip;
  TemplateField name;
  name.id = "name";
  name.mergeTag = "{{employee_name}}";
  // The fixed text is printed ahead of the value of the merge tag, which gives "Template slip of
  // Sunita Devi" in the file.
  name.staticText = "Template slip of ";
  name.width = 0.8;
  own.fields = {name};
  await(cloudApp->serverFirestore().doc("schools/s1/document_templates/own").set(own.toFirestore()));
  putSlip(marchSlip());
  PayrollPage* page = open();
  ASSERT_TRUE(spinUntil([page] { return page->shownSlipIds().size() == 1; }));
  ASSERT_TRUE(page->share("slip1"));
  ASSERT_TRUE(spinUntil([this] { return !share->shared.isEmpty(); }));
  const QString shared = share->shared.front();
  // The name is the same as for the built-in slip, so only the text inside the PDF tells which of
  // the two was made.
  EXPECT_TRUE(shared.endsWith("/salary_staff_01_3_2026.pdf|Salary Slip")) << shared.toStdString();
  QFile file(shared.section('|', 0, 0));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(file.readAll());
  ASSERT_TRUE(pdf && pdf->numPages() == 1);
  // simplified() turns line breaks and runs of spaces into single spaces, so the wording is found
  // however the line was laid out.
  EXPECT_TRUE(pdf->page(0)->text(QRectF()).simplified().contains("Template slip of Sunita Devi"));
}

// A school's own salary-slip template, as the document templates will make it.
class TemplateDocuments : public DynamicDocumentService {
 public:
  QCoro::Task<std::optional<QString>> generateSalarySlipFile(School school, QString schoolId,
                                                             SalarySlip slip) override {
    // Notes school name, school id and slip id of each request, so a test can see both what was
    // asked and how often.
    asked << school.name + "|" + schoolId + "|" + slip.id;
    // The bytes are only a marker and not a readable PDF, so tests with this class look at the
    // file name and do not open the file.
    co_return co_await ErpExportService::savePdfBytes("%PDF-1.4 template", "template_slip.pdf");
  }
  QStringList asked;
};

class PayrollTemplateTest : public PayrollPageTest {
 protected:
  std::vector<kit::Override> extraOverrides() override {
    // The fixture keeps the same object it hands to the container, so the test can read the
    // requests from templates afterwards. It is created with the fixture object, before SetUp()
    // runs.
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
  // One entry means the page asked once; the school name comes from the record written in the base
  // SetUp().
  EXPECT_EQ(templates->asked, QStringList{"Govt Inter College Rampur|s1|slip1"});
}

}  // namespace
