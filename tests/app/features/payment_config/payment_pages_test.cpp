// The pages of payments payers report by hand: the administrators' verification list.
#include "payment_config_fixture.h"

#include "core/l10n/app_locale.h"
#include "features/payment_config/presentation/payment_verification_page.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/text_field.h"

#include "support/open_dialogs.h"
#include "support/snack_bars.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

using namespace payconf_test;

// Every file handed to the share sheet, with its text.
struct PayPageShares : ReportShareTarget {
  bool share(const QString& path, const QString& text) override {
    shared << std::make_pair(path, text);
    return true;
  }
  QList<std::pair<QString, QString>> shared;
};

class PaymentPagesTest : public PaymentTest {
 protected:
  void SetUp() override {
    PaymentTest::SetUp();
    shares = std::make_shared<PayPageShares>();
    ErpExportService::setShareTarget(shares);
  }
  void TearDown() override {
    deleteOpenDialogs();
    window.reset();
    drainEvents();
    PaymentTest::TearDown();
  }
  PaymentTransaction pendingTx(const QString& id, std::function<void(PaymentTransaction&)> shape = {}) {
    PaymentTransaction t;
    t.id = id;
    t.tenantId = "s1";
    t.transactionType = PaymentTransactionType::schoolFee;
    t.amount = 1500;
    t.method = PaymentMethodType::upi;
    t.payerName = "Sita Devi";
    t.payerUid = "parent1";
    t.createdAt = kit::LocalDateTime(2025, 4, 5, 9, 7);
    if (shape) shape(t);
    put(paymentTenantPath(t.tenantType, t.tenantId) + "/payment_transactions/" + id, t.toFirestore());
    return t;
  }
  cloud::Map storedTx(const PaymentTransaction& t) {
    return *stored(paymentTenantPath(t.tenantType, t.tenantId) + "/payment_transactions/" + t.id);
  }
  template <class Page>
  Page* show(Page* page) {
    window = showInWindow(page, 1280, 720);
    drainEvents();
    return page;
  }
  QString snack() const { return snackText(window.get()); }

  std::shared_ptr<PayPageShares> shares;
  std::unique_ptr<QWidget> window;
};

TEST_F(PaymentPagesTest, VerificationListsTheTenantsPendingPaymentsAndRejectsWithAReason) {
  pendingTx("t1", [](PaymentTransaction& t) { t.transactionRef = "UTR9"; });
  pendingTx("t2", [](PaymentTransaction& t) {
    t.createdAt = kit::LocalDateTime(2025, 4, 6, 9, 0);
    t.amount = 250.5;
    t.method = PaymentMethodType::cash;
  });
  pendingTx("old", [](PaymentTransaction& t) { t.status = PaymentVerificationStatus::approved; });
  pendingTx("other", [](PaymentTransaction& t) { t.tenantId = "s2"; });
  signInPerson("principal", "s1");
  auto* page = show(new PaymentVerificationPage(*container));
  ASSERT_TRUE(spinUntil([page] { return page->shownIds().size() == 2; }));
  EXPECT_EQ(page->tenantType(), PaymentTenantType::school);
  EXPECT_EQ(page->shownIds(), QStringList({"t2", "t1"}));
  EXPECT_EQ(page->cardLines("t1"),
            QStringList({"Sita Devi", "₹1500.00 | UPI / यूपीआई", "Type: schoolFee", "Ref: UTR9"}));
  // No reference and no proof: three lines and the buttons.
  EXPECT_EQ(page->cardLines("t2"), QStringList({"Sita Devi", "₹250.50 | Cash / नकद", "Type: schoolFee"}));

  // Cancelling changes nothing and says nothing.
  AppDialog* dialog = page->reject("t1");
  ASSERT_TRUE(dialog);
  dialog->button(0)->click();
  drainEvents();
  EXPECT_EQ(storedTx({.id = "t1", .tenantId = "s1"}).value("status").toString(), "pending");
  EXPECT_EQ(snack(), "");

  // An empty reason is stored as "Invalid payment"; the card leaves the list.
  dialog = page->reject("t1");
  ASSERT_TRUE(dialog);
  dialog->findChild<QLineEdit*>()->setText("   ");
  dialog->button(1)->click();
  ASSERT_TRUE(spinUntil([page] { return !page->shownIds().contains("t1"); }));
  const cloud::Map rejected = storedTx({.id = "t1", .tenantId = "s1"});
  EXPECT_EQ(rejected.value("status").toString(), "rejected");
  EXPECT_EQ(rejected.value("rejectionReason").toString(), "Invalid payment");
  EXPECT_EQ(snack(), "अस्वीकृत");
}

TEST_F(PaymentPagesTest, ASchoolApprovalSharesItsReceiptAndAnNgoApprovalMakesNone) {
  cloudApp->functions().registerHandler(
      "autoReconcilePayment",
      [](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> { co_return cloud::Map{{"success", true}}; });
  AppLocale::setHindi(false);
  const PaymentTransaction fee = pendingTx("t1");
  signInPerson("principal", "s1");
  auto* page = show(new PaymentVerificationPage(*container));
  ASSERT_TRUE(spinUntil([page] { return page->shownIds() == QStringList{"t1"}; }));
  ASSERT_TRUE(page->approve("t1"));
  ASSERT_TRUE(spinUntil([this] { return snack() == "Payment approved"; }));
  EXPECT_EQ(storedTx(fee).value("status").toString(), "approved");
  ASSERT_EQ(shares->shared.size(), 1);
  EXPECT_EQ(shares->shared[0].second, "Payment Receipt");
  EXPECT_TRUE(PayReadPdf(shares->shared[0].first).text().contains("Govt Inter College Rampur"));
  EXPECT_TRUE(spinUntil([page] { return page->shownIds().isEmpty(); }));

  // The NGO administrator works on the NGO's payments; a donation's approval shares nothing.
  const PaymentTransaction donation = pendingTx("d1", [](PaymentTransaction& t) {
    t.tenantType = PaymentTenantType::ngo;
    t.tenantId = "ngo_001";
    t.transactionType = PaymentTransactionType::donation;
  });
  window.reset();
  signInPerson("ngoAdmin", "s1", QStringLiteral("ngo_001"));
  auto* ngoPage = show(new PaymentVerificationPage(*container));
  ASSERT_TRUE(spinUntil([ngoPage] { return ngoPage->shownIds() == QStringList{"d1"}; }));
  EXPECT_EQ(ngoPage->tenantType(), PaymentTenantType::ngo);
  ASSERT_TRUE(ngoPage->approve("d1"));
  ASSERT_TRUE(spinUntil([this] { return snack() == "Payment approved"; }));
  EXPECT_EQ(storedTx(donation).value("status").toString(), "approved");
  EXPECT_EQ(shares->shared.size(), 1);
  AppLocale::setHindi(true);
}

TEST_F(PaymentPagesTest, AnApprovalAlreadyDecidedElsewhereShowsItsMessage) {
  const PaymentTransaction fee = pendingTx("t1");
  signInPerson("principal", "s1");
  auto* page = show(new PaymentVerificationPage(*container));
  ASSERT_TRUE(spinUntil([page] { return page->shownIds() == QStringList{"t1"}; }));
  // Another administrator rejected it after the list arrived.
  await(verification().reject("dup", fee));
  page->approve("t1");
  ASSERT_TRUE(spinUntil([this] { return !snack().isEmpty(); }));
  EXPECT_NE(snack(), "स्वीकृत");
  EXPECT_EQ(snackColour(window.get()), AppColors::color(AppColors::danger));
  EXPECT_EQ(storedTx(fee).value("status").toString(), "rejected");
  EXPECT_TRUE(shares->shared.isEmpty());
}

}  // namespace
