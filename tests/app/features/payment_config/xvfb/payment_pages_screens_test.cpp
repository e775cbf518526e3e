// Pictures of the verification list with its rejection dialog, and of the parent's pay, history and
// pending tabs with the submission dialog, and of the donor's donations, receipts and certificates tabs, in both languages at 1280x720 and on the smart board's
// 1920x1080, for a person to look at (set LUMORA_SCREENS_DIR to keep them); each is checked for cut text.
#include "../payment_config_fixture.h"

#include "core/donations/donation_firestore_service.h"
#include "features/payment_config/presentation/donor_payment_history_page.h"
#include "features/payment_config/presentation/parent_payment_history_page.h"
#include "features/payment_config/presentation/payment_verification_page.h"
#include "kit/router.h"
#include "shared/widgets/app_dialog.h"

#include "support/open_dialogs.h"
#include "support/routed_window.h"
#include "support/screen_shots.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTabBar>

namespace {

using namespace payconf_test;

// Writes payment records to the fixture's server, opens a page over them in a routed window, and
// pictures each tab and dialog for the shots that forEachScreenShot supplies. The records are
// stored once, before that loop, so every shot opens a fresh page over the same data and whatever
// a shot opens must leave them unchanged. A step waits for expected rows before its picture where
// the page offers something to count; otherwise it drains events.
class PaymentPagesScreens : public PaymentTest {
 protected:
  void SetUp() override {
    PaymentTest::SetUp();
    // A skip in SetUp leaves out the test body but still runs TearDown, so TearDown also has to
    // work when no window was opened. The base SetUp has already run, which keeps the two base
    // calls paired.
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
  // Dialogs go first, then the window, then the base fixture: the pages were built over *container
  // and should be gone before the fixture behind it is torn down.
  void TearDown() override {
    deleteOpenDialogs();
    shown.close();
    PaymentTest::TearDown();
  }
  template <class Page>
  Page* openPage(const char* path, QSize size) {
    // The cast gives null when the window shows some other kind of page, which is why callers
    // assert the result before using it.
    return qobject_cast<Page*>(
        shown.open(path, [this](const kit::RouterState&) { return new Page(*container); }, size));
  }
  void picture(QWidget& widget, const QString& name, const ScreenShot& shot) {
    takeScreenShot(widget, "payment_config/" + name, shot);
  }
  // Despite its name it can store a payment of any status. The uid and status defaults suit the
  // verification list; a test about someone's own payments has to pass that person's uid.
  void pending(const QString& id, const QString& payer, double amount, PaymentMethodType method,
               std::optional<QString> ref, const QString& payerUid = "parent1",
               PaymentVerificationStatus status = PaymentVerificationStatus::pending) {
    PaymentTransaction t;
    t.id = id;
    t.tenantId = "s1";
    t.transactionType = PaymentTransactionType::schoolFee;
    t.amount = amount;
    t.method = method;
    t.status = status;
    t.payerName = payer;
    t.payerUid = payerUid;
    t.transactionRef = ref;
    t.receiptNumber = "RCP-" + id;
    // The length of the id sets the day, so ids of different lengths get different dates: t1 falls
    // on 3 July, t22 on 4 July and h333 on 5 July. Two ids of equal length would share one time.
    t.createdAt = kit::LocalDateTime(2025, 7, 1 + id.size(), 9);
    put("schools/s1/payment_transactions/" + id, t.toFirestore());
  }
  RoutedWindow shown;
};

TEST_F(PaymentPagesScreens, VerificationListAndRejectDialog) {
  pending("t1", "सीता देवी (कक्षा 8 — अनुभाग ब की अभिभावक)", 1500, PaymentMethodType::upi, "UTR 4455 7788 1122");
  pending("t22", "Ramesh Kumar", 250.5, PaymentMethodType::cash, std::nullopt);
  signInPerson("principal", "s1");
  // The assertions sit in a lambda, so a failed one leaves the lambda rather than the test, and
  // the remaining steps of that shot never touch a null page or dialog.
  forEachScreenShot([&](const ScreenShot& shot) {
    auto* page = openPage<PaymentVerificationPage>("/payment_verification", shot.windowSize());
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([page] { return page->shownIds().size() == 2; }));
    picture(*shown.window(), "verification", shot);
    AppDialog* dialog = page->reject("t1");
    ASSERT_TRUE(dialog);
    picture(*dialog, "verification_reject", shot);
    // The next shot again waits for two ids, so this button has to close the dialog without
    // rejecting t1.
    dialog->button(0)->click();
    drainEvents();
  });
}

TEST_F(PaymentPagesScreens, ParentPayHistoryAndPending) {
  put("schools/s1/payment_qr_codes/q1",
      {{"tenantType", "school"}, {"tenantId", "s1"}, {"purpose", "schoolFees"},
       {"title", "विद्यालय शुल्क — भारतीय स्टेट बैंक"}, {"upiPayload", "upi://pay?pa=gic.rampur@sbi&pn=GIC"}});
  put("schools/s1/payment_accounts/a1", {{"tenantType", "school"}, {"tenantId", "s1"}, {"accountName", "Main Fee Account"},
                                        {"bankName", "State Bank of India"}, {"accountNumber", "123454321"},
                                        {"upiId", "gic.rampur@sbi"}, {"isPrimary", true}});
  // This account has no UPI id and no primary mark, so the pay tab is pictured with a full account
  // beside a sparse one.
  put("schools/s1/payment_accounts/a2", {{"tenantType", "school"}, {"tenantId", "s1"}, {"accountName", "Hostel"},
                                        {"bankName", "Punjab National Bank"}, {"accountNumber", "42"}});
  const QString uid = signInPerson("principal", "s1");
  // The three payments carry the uid of the signed-in person in place of the default parent1, and
  // one each is approved, rejected and pending.
  pending("h1", "Principal", 2500.75, PaymentMethodType::upi, "UTR1", uid, PaymentVerificationStatus::approved);
  pending("h22", "Principal", 900, PaymentMethodType::bankTransfer, std::nullopt, uid, PaymentVerificationStatus::rejected);
  pending("h333", "Principal", 300, PaymentMethodType::cash, std::nullopt, uid);
  // The student and the class-wise fee below are tied by the same className, Class_8; change both
  // together or the fee no longer belongs to this student.
  put("schools/s1/students/st1", {{"name", "Ravi"}, {"className", "Class_8"}, {"idCode", "ST1"}});
  put("schools/s1/fee_structures/f1", {{"schoolId", "s1"}, {"title", "Term"}, {"totalAmount", 4000},
                                      {"className", "Class_8"}, {"scope", "classWise"}});
  forEachScreenShot([&](const ScreenShot& shot) {
    auto* page = openPage<ParentPaymentHistoryPage>("/parent_payments", shot.windowSize());
    ASSERT_TRUE(page);
    // Accounts and QR codes come from separate collections, so one can arrive before the other and
    // both are awaited.
    ASSERT_TRUE(spinUntil([page] { return page->payTab()->accountLines().size() == 2 && !page->payTab()->qrTitles().isEmpty(); }));
    picture(*shown.window(), "parent_pay", shot);
    AppDialog* dialog = page->payTab()->openSubmission();
    ASSERT_TRUE(dialog);
    picture(*dialog, "parent_submit", shot);
    dialog->button(0)->click();
    drainEvents();
    page->tabs()->setCurrentIndex(1);
    // All three payments count as history, the pending one included.
    ASSERT_TRUE(spinUntil([page] { return page->historyTab()->shownIds().size() == 3; }));
    picture(*shown.window(), "parent_history", shot);
    page->tabs()->setCurrentIndex(2);
    ASSERT_TRUE(spinUntil([page] { return !page->pendingTab()->cardLines().isEmpty(); }));
    picture(*shown.window(), "parent_pending", shot);
  });
}

TEST_F(PaymentPagesScreens, DonorDonationsReceiptsAndCertificates) {
  const QString uid = signInPerson("parent", "s1");
  // The donations below set no uid. Their mobile number is what they share with this user
  // document, so the two numbers must stay equal.
  await(cloudApp->serverFirestore().doc("users/" + uid).update({{"mobile", "9876543210"}, {"createdByUid", "principal_s1"}}));
  DonationFirestoreService donations(cloudApp->serverFirestore());
  // Both tuples must deduce the same type for the braced list to compile, hence QStringLiteral for
  // each name and 500.0 rather than 500.
  for (const auto& [name, amount, category] :
       {std::tuple{QStringLiteral("सीता देवी (कक्षा 8 की अभिभावक)"), 2500.75, DonationCategory::smartClassroom},
        std::tuple{QStringLiteral("Sita Devi"), 500.0, DonationCategory::generalFund}}) {
    DonationRecord d;
    d.donorName = name;
    d.donorMobile = "9876543210";
    d.amount = amount;
    d.category = category;
    d.paymentMethod = PaymentMethod::netBanking;
    await(donations.saveDonation(d));
  }
  for (const QString& id : {QStringLiteral("n1"), QStringLiteral("n22")}) {
    PaymentTransaction t;
    t.id = id;
    t.tenantType = PaymentTenantType::ngo;
    t.tenantId = "ngo_001";
    t.transactionType = PaymentTransactionType::donation;
    t.amount = 1500;
    t.status = PaymentVerificationStatus::approved;
    t.payerName = "Sita Devi";
    t.payerUid = uid;
    // n22 keeps no receipt number, yet the receipts tab is expected to list both payments.
    if (id == "n1") t.receiptNumber = "RCP-4455667";
    t.createdAt = kit::LocalDateTime(2025, 7, 1 + id.size(), 9);
    put("ngos/ngo_001/payment_transactions/" + id, t.toFirestore());
  }
  forEachScreenShot([&](const ScreenShot& shot) {
    auto* page = openPage<DonorPaymentHistoryPage>("/donor_payments", shot.windowSize());
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([page] { return !page->loading() && page->donationsTab()->shown().size() == 2; }));
    picture(*shown.window(), "donor_donations", shot);
    page->tabs()->setCurrentIndex(1);
    ASSERT_TRUE(spinUntil([page] { return page->receiptsTab()->shownIds().size() == 2; }));
    picture(*shown.window(), "donor_receipts", shot);
    page->tabs()->setCurrentIndex(2);
    drainEvents();
    picture(*shown.window(), "donor_certificates", shot);
  });
}

}  // namespace
