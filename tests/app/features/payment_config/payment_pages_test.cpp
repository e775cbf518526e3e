// The pages of payments payers report by hand: the administrators' verification list.
#include "payment_config_fixture.h"

#include "core/l10n/app_locale.h"
#include "core/donations/donation_firestore_service.h"
#include "features/payment_config/presentation/donor_payment_history_page.h"
#include "features/payment_config/presentation/parent_payment_history_page.h"
#include "features/payment_config/presentation/payment_verification_page.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/text_field.h"

#include "support/open_dialogs.h"
#include "support/snack_bars.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabBar>

namespace {

using namespace payconf_test;

// Every file handed to the share sheet, with its text.
struct PayPageShares : ReportShareTarget {
  // Returning true tells the exporter that sharing worked, so its normal path runs on without a
  // real share sheet.
  bool share(const QString& path, const QString& text) override {
    shared << std::make_pair(path, text);
    return true;
  }
  // Each pair holds the file's path first and the accompanying text second.
  QList<std::pair<QString, QString>> shared;
};

// Tests seed payments, show a page in a window, act through the page's own methods and dialogs,
// and then check the stored document, the snack bar and the shared files.
class PaymentPagesTest : public PaymentTest {
 protected:
  void SetUp() override {
    PaymentTest::SetUp();
    // A new recorder for each test starts the share count at zero.
    shares = std::make_shared<PayPageShares>();
    ErpExportService::setShareTarget(shares);
  }
  void TearDown() override {
    // Dialogs and the window go first and pending events are drained, because the pages were built
    // on the container that the base fixture provides and must not outlive it.
    deleteOpenDialogs();
    window.reset();
    drainEvents();
    PaymentTest::TearDown();
  }
  // Stores a school fee of 1500 by UPI for s1, pending unless `shape` changes the status, and
  // returns the same record for later lookups.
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
    // `shape` runs before the path is built, so a changed tenant also moves the document: tenantId
    // "s2" stores it under that school.
    if (shape) shape(t);
    put(paymentTenantPath(t.tenantType, t.tenantId) + "/payment_transactions/" + id, t.toFirestore());
    return t;
  }
  cloud::Map storedTx(const PaymentTransaction& t) {
    // Tenant type, tenant id and payment id are all the path needs, so callers may pass a record
    // with little else set. The document must exist, since the optional is dereferenced unchecked.
    return *stored(paymentTenantPath(t.tenantType, t.tenantId) + "/payment_transactions/" + t.id);
  }
  template <class Page>
  Page* show(Page* page) {
    // The fixture keeps the window alive after this call. Showing another page replaces and
    // destroys the previous window, so earlier page pointers must not be used afterwards.
    window = showInWindow(page, 1280, 720);
    drainEvents();
    return page;
  }
  QString snack() const { return snackText(window.get()); }

  std::shared_ptr<PayPageShares> shares;
  std::unique_ptr<QWidget> window;
};

TEST_F(PaymentPagesTest, VerificationListsTheTenantsPendingPaymentsAndRejectsWithAReason) {
  // Of the four payments two qualify: "old" is already approved and "other" belongs to s2.
  pendingTx("t1", [](PaymentTransaction& t) { t.transactionRef = "UTR9"; });
  pendingTx("t2", [](PaymentTransaction& t) {
    // One day later than t1, so the newest-first list gives t2, then t1.
    t.createdAt = kit::LocalDateTime(2025, 4, 6, 9, 0);
    // The card shows two decimals, so 250.5 becomes ₹250.50. The history pages round to whole
    // rupees instead.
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
  // Button 0 cancels and button 1 confirms.
  dialog->button(0)->click();
  drainEvents();
  // The tenant type is left out and defaults to school, which leads to the path under schools/s1.
  EXPECT_EQ(storedTx({.id = "t1", .tenantId = "s1"}).value("status").toString(), "pending");
  EXPECT_EQ(snack(), "");

  // An empty reason is stored as "Invalid payment"; the card leaves the list.
  dialog = page->reject("t1");
  ASSERT_TRUE(dialog);
  // Spaces alone count as an empty reason.
  dialog->findChild<QLineEdit*>()->setText("   ");
  dialog->button(1)->click();
  // The card leaves only after the page has taken in the change, so the document can be read right
  // after this wait.
  ASSERT_TRUE(spinUntil([page] { return !page->shownIds().contains("t1"); }));
  const cloud::Map rejected = storedTx({.id = "t1", .tenantId = "s1"});
  EXPECT_EQ(rejected.value("status").toString(), "rejected");
  EXPECT_EQ(rejected.value("rejectionReason").toString(), "Invalid payment");
  EXPECT_EQ(snack(), "अस्वीकृत");
}

TEST_F(PaymentPagesTest, ASchoolApprovalSharesItsReceiptAndAnNgoApprovalMakesNone) {
  // This handler answers success at once, so the approvals do not hang on the server's real
  // reconciliation. The lambda captures nothing, so the coroutine holds no reference to a closure
  // that might be gone when it resumes.
  cloudApp->functions().registerHandler(
      "autoReconcilePayment",
      [](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> { co_return cloud::Map{{"success", true}}; });
  // The language is global state. The texts below are compared in English, and the last line of
  // the test switches back to Hindi for the tests that follow.
  AppLocale::setHindi(false);
  const PaymentTransaction fee = pendingTx("t1");
  signInPerson("principal", "s1");
  auto* page = show(new PaymentVerificationPage(*container));
  ASSERT_TRUE(spinUntil([page] { return page->shownIds() == QStringList{"t1"}; }));
  // The return value says only that the approval was started; its outcome arrives later as the
  // snack bar.
  ASSERT_TRUE(page->approve("t1"));
  ASSERT_TRUE(spinUntil([this] { return snack() == "Payment approved"; }));
  EXPECT_EQ(storedTx(fee).value("status").toString(), "approved");
  // There is no wait here: the receipt must already have been shared when the success message
  // appears.
  ASSERT_EQ(shares->shared.size(), 1);
  EXPECT_EQ(shares->shared[0].second, "Payment Receipt");
  // The PDF is read back from the shared path, which proves that the file exists and names the
  // school.
  EXPECT_TRUE(PayReadPdf(shares->shared[0].first).text().contains("Govt Inter College Rampur"));
  EXPECT_TRUE(spinUntil([page] { return page->shownIds().isEmpty(); }));

  // The NGO administrator works on the NGO's payments; a donation's approval shares nothing.
  const PaymentTransaction donation = pendingTx("d1", [](PaymentTransaction& t) {
    t.tenantType = PaymentTenantType::ngo;
    t.tenantId = "ngo_001";
    t.transactionType = PaymentTransactionType::donation;
  });
  // The first page is destroyed before the session changes, so it does not go on listening as
  // another user.
  window.reset();
  // This user has both a school and an NGO; the page must choose the NGO, as the tenant type below
  // confirms.
  signInPerson("ngoAdmin", "s1", QStringLiteral("ngo_001"));
  auto* ngoPage = show(new PaymentVerificationPage(*container));
  ASSERT_TRUE(spinUntil([ngoPage] { return ngoPage->shownIds() == QStringList{"d1"}; }));
  EXPECT_EQ(ngoPage->tenantType(), PaymentTenantType::ngo);
  ASSERT_TRUE(ngoPage->approve("d1"));
  ASSERT_TRUE(spinUntil([this] { return snack() == "Payment approved"; }));
  EXPECT_EQ(storedTx(donation).value("status").toString(), "approved");
  // Still the one share from the school fee, so the donation added none.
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
  // The return value is not checked, since the card may or may not have gone by now. What counts
  // is the message and the stored state.
  page->approve("t1");
  ASSERT_TRUE(spinUntil([this] { return !snack().isEmpty(); }));
  EXPECT_NE(snack(), "स्वीकृत");
  // The danger colour marks a failure. The earlier rejection stays in place and no receipt is
  // made.
  EXPECT_EQ(snackColour(window.get()), AppColors::color(AppColors::danger));
  EXPECT_EQ(storedTx(fee).value("status").toString(), "rejected");
  EXPECT_TRUE(shares->shared.isEmpty());
}

}  // namespace

namespace {

using namespace payconf_test;

// Inherits the window, the share recorder and the payment seeding, and adds a parent whose
// children are linked.
class ParentPaymentsPageTest : public PaymentPagesTest {
 protected:
  // A parent of school s1 whose account links `children`.
  QString signInParent(const QStringList& children) {
    // The first sign-in creates the account and its profile; the links can be added only once the
    // uid is known.
    const QString uid = signInPerson("parent", "s1");
    cloud::Array linked;
    for (const QString& c : children) linked.push_back(c);
    await(cloudApp->serverFirestore().doc("users/" + uid).update({{"linkedStudentIds", linked}}));
    // The claims are computed from the profile as it is now, so this must follow the update above.
    cloudApp->identityAdmin()->setCustomClaims(uid, claimsForProfile(*stored("users/" + uid)));
    // The running session began before the links were written. Signing out and in again starts one
    // with the new profile and claims.
    await(container->read(authSessionProvider).signOut());
    // The login is fixed to the one made for a parent of s1, so this helper serves that school
    // only.
    EXPECT_EQ(await(container->read(authSessionProvider).signIn("parent.s1.x@pay.in", "secret1")), std::nullopt);
    return uid;
  }
};

TEST_F(ParentPaymentsPageTest, PayShowsTheFeeQrCodesAndMaskedAccountsAndSubmitsOnlyARealAmount) {
  put("schools/s1/payment_qr_codes/q1",
      {{"tenantType", "school"}, {"tenantId", "s1"}, {"purpose", "schoolFees"}, {"title", "Fee QR"},
       {"upiPayload", "upi://pay?pa=school@bank"}, {"isActive", false}});
  put("schools/s1/payment_qr_codes/q2",
      {{"tenantType", "school"}, {"tenantId", "s1"}, {"purpose", "donations"}, {"title", "Gifts"}});
  put("schools/s1/payment_accounts/a1", {{"tenantType", "school"}, {"tenantId", "s1"}, {"accountName", "Main"},
                                        {"bankName", "SBI"}, {"accountNumber", "123454321"}, {"upiId", "school@sbi"}});
  // A number shorter than four digits is shown whole after the stars: "42" gives ***42, while
  // "123454321" gives ***4321. A missing UPI id appears as a dash.
  put("schools/s1/payment_accounts/a2", {{"tenantType", "school"}, {"tenantId", "s1"}, {"accountName", "Petty"},
                                        {"bankName", "PNB"}, {"accountNumber", "42"}});
  const QString uid = signInParent({});
  auto* page = show(new ParentPaymentHistoryPage(*container));
  ParentPayTab* pay = page->payTab();
  // Accounts and QR codes are separate lists that may arrive at different times, so the wait
  // covers both.
  ASSERT_TRUE(spinUntil([pay] { return pay->accountLines().size() == 2 && !pay->qrTitles().isEmpty(); }));
  EXPECT_EQ(pay->qrTitles(), QStringList{"Fee QR"});  // only school fees, active or not
  EXPECT_EQ(pay->qrPayloads(), QStringList{"upi://pay?pa=school@bank"});
  EXPECT_TRUE(pay->accountLines().contains("Main\nUPI: school@sbi\nBank: SBI | ***4321"));
  EXPECT_TRUE(pay->accountLines().contains("Petty\nUPI: —\nBank: PNB | ***42"));

  // Zero, a negative number, nothing and text are each refused by keeping the dialog open, so the
  // payer can correct the entry.
  for (const char* typed : {"0", "-5", "", "abc"}) {
    AppDialog* dialog = pay->openSubmission();
    ASSERT_TRUE(dialog);
    dialog->findChild<QLineEdit*>("parentPaymentAmount")->setText(typed);
    dialog->button(1)->click();
    drainEvents();
    EXPECT_TRUE(dialog->isVisible()) << typed;
    // Closes the dialog without submitting, so the next round starts with a new one.
    dialog->done(0);
    drainEvents();
  }
  EXPECT_TRUE(storedDocs("schools/s1/payment_transactions").isEmpty());
  EXPECT_EQ(snack(), "");

  AppDialog* dialog = pay->openSubmission();
  dialog->findChild<QLineEdit*>("parentPaymentAmount")->setText("1500.50");
  // A reference of spaces alone is stored as null, not as blank text.
  dialog->findChild<QLineEdit*>("parentPaymentRef")->setText("   ");
  ASSERT_TRUE(dialog->findChild<SelectBox*>()->choose("cash"));
  dialog->button(1)->click();
  ASSERT_TRUE(spinUntil([this] { return snack() == "सत्यापन हेतु भेजा गया"; }));
  const QList<cloud::DocumentSnapshot> docs = storedDocs("schools/s1/payment_transactions");
  ASSERT_EQ(docs.size(), 1);
  EXPECT_EQ(docs[0].data().value("amount").toDouble(), 1500.5);
  EXPECT_EQ(docs[0].data().value("method").toString(), "cash");
  EXPECT_EQ(docs[0].data().value("status").toString(), "pending");
  EXPECT_TRUE(docs[0].data().value("transactionRef").isNull());
  // The payer is taken from the signed-in user, not from anything typed in the dialog.
  EXPECT_EQ(docs[0].data().value("payerUid").toString(), uid);
  // The history tab picks up the new payment without the page being opened again.
  EXPECT_TRUE(spinUntil([page] { return page->historyTab()->shownIds().size() == 1; }));
}

TEST_F(ParentPaymentsPageTest, HistoryShowsTheStateAndTheReceiptOfApprovedPaymentsOnly) {
  const QString uid = signInParent({});
  // Ties each payment to the signed-in parent, because the history filters by payer uid; the
  // payment "someone" below has another payer and stays out.
  auto payment = [&](const QString& id, PaymentVerificationStatus status, kit::LocalDateTime at) {
    PaymentTransaction t = pendingTx(id, [&](PaymentTransaction& tx) {
      tx.payerUid = uid;
      tx.status = status;
      tx.createdAt = at;
      // Rounded to whole rupees on the card: 2500.75 becomes ₹2501.
      tx.amount = 2500.75;
    });
    return t;
  };
  payment("ok", PaymentVerificationStatus::approved, kit::LocalDateTime(2026, 3, 5, 10));
  payment("no", PaymentVerificationStatus::rejected, kit::LocalDateTime(2026, 3, 4, 10));
  pendingTx("someone", [](PaymentTransaction& tx) { tx.payerUid = "other"; });
  auto* page = show(new ParentPaymentHistoryPage(*container));
  ParentHistoryTab* history = page->historyTab();
  ASSERT_TRUE(spinUntil([history] { return history->shownIds().size() == 2; }));
  EXPECT_EQ(history->shownIds(), QStringList({"ok", "no"}));
  // The "download" line appears only for the approved payment. The date is day/month/year without
  // leading zeros, so 5 March 2026 reads 5/3/2026.
  EXPECT_EQ(history->cardLines("ok"), QStringList({"₹2501 — Approved", "UPI | 5/3/2026", "download"}));
  EXPECT_EQ(history->cardLines("no"), QStringList({"₹2501 — Rejected", "UPI | 4/3/2026"}));
  // Calling the method directly is refused as well, so the rule does not rest on the missing
  // button alone.
  EXPECT_FALSE(history->downloadReceipt("no"));
  ASSERT_TRUE(history->downloadReceipt("ok"));
  ASSERT_TRUE(spinUntil([this] { return shares->shared.size() == 1; }));
  EXPECT_EQ(shares->shared[0].second, "Fee Receipt");
}

TEST_F(ParentPaymentsPageTest, PendingShowsAParentOnlyTheirLinkedChildrensDues) {
  const struct {
    QStringList linked;
    QStringList expected;
  } cases[] = {
      {{"st1"}, {"Pending: ₹3000", "Paid: ₹1000 / Due: ₹4000"}},
      {{}, {}},
  };
  // The numbers are due, paid and pending: for st1, 4000 − 1000 leaves 3000.
  const QList<StudentFeeStatus> rows{{"st1", 4000, 1000, 3000}, {"st2", 500, 0, 500}};
  AppUser parent;
  parent.role = UserRole::parent;
  AppUser principal;
  principal.role = UserRole::principal;
  // A principal has no linked children and still sees both rows; the filter applies to parents.
  EXPECT_EQ(ParentPendingTab::visibleRows(rows, principal).size(), 2);
  for (const auto& c : cases) {
    parent.linkedStudentIds = c.linked;
    const QList<StudentFeeStatus> mine = ParentPendingTab::visibleRows(rows, parent);
    // This loop uses `expected` only to tell one row from none: a parent linked to st1 gets one,
    // and a parent without links gets an empty list, not everyone's dues.
    EXPECT_EQ(mine.size(), c.expected.isEmpty() ? 0 : 1);
  }
  // On the page: the parent of st1 sees one row; another family's dues stay hidden.
  put("schools/s1/students/st1", {{"name", "Ravi"}, {"className", "Class_8"}, {"idCode", "ST1"}});
  put("schools/s1/students/st2", {{"name", "Mohan"}, {"className", "Class_8"}, {"idCode", "ST2"}});
  // The fee applies to the whole of Class_8, so both students owe 4000. A single row on the page
  // therefore comes from the filter and not from the data.
  put("schools/s1/fee_structures/f1", {{"schoolId", "s1"}, {"title", "Term"}, {"totalAmount", 4000}, {"className", "Class_8"},
                                      {"scope", "classWise"}});
  signInParent({"st1"});
  auto* page = show(new ParentPaymentHistoryPage(*container));
  // Index 2 is the tab with the pending dues.
  page->tabs()->setCurrentIndex(2);
  ParentPendingTab* pending = page->pendingTab();
  // The load count tells a finished load from one that has not begun; the lines must also be
  // there. On a timeout the message prints what the tab did show.
  ASSERT_TRUE(spinUntil([pending] { return pending->loads() > 0 && !pending->cardLines().isEmpty(); }, 5000))
      << pending->cardLines().join("|").toStdString();
  EXPECT_EQ(pending->cardLines(), QStringList({"Pending: ₹4000", "Paid: ₹0 / Due: ₹4000"}));
}

// Adds donations and NGO payments to the inherited helpers, for a parent who is also a donor.
class DonorPaymentsPageTest : public PaymentPagesTest {
 protected:
  // A parent of `school` whose account an administrator made with the mobile 9876543210.
  QString signInDonor(const QString& school = "s1") {
    const QString uid = signInPerson("parent", school);
    // The mobile gives the account a second way to match donations besides its email address.
    await(cloudApp->serverFirestore().doc("users/" + uid).update(
        {{"mobile", "9876543210"}, {"createdByUid", "principal_s1"}}));
    return uid;
  }
  QString donation(const QString& name, const QString& email, const QString& mobile, double amount,
                   bool showPublicly = true, const QString& ngoId = "ngo_001") {
    DonationRecord d;
    d.ngoId = ngoId;
    d.donorName = name;
    d.donorEmail = email;
    d.donorMobile = mobile;
    d.amount = amount;
    d.category = DonationCategory::library;
    d.paymentMethod = PaymentMethod::upi;
    d.showPublicly = showPublicly;
    // The remainder keeps the day between 1 and 20, always valid in July. The amounts used below
    // all leave remainder 0 (2500.75 is cut to 2500), so they share 1 July and the test checks
    // membership, not order.
    d.donatedAt = kit::LocalDateTime(2025, 7, 1 + static_cast<int>(amount) % 20);
    // Saving through the real service returns the new record's id and also gives it a receipt
    // number, which the subtitle check relies on.
    return await(DonationFirestoreService(cloudApp->serverFirestore()).saveDonation(d));
  }
  PaymentTransaction ngoPayment(const QString& id, const QString& payer, PaymentVerificationStatus status,
                                std::optional<QString> receipt) {
    // Only approved payments of the right payer should reach the receipts tab, so payer and status
    // are parameters. The receipt number may be absent to test the fallback to the payment's id.
    return pendingTx(id, [&](PaymentTransaction& t) {
      t.tenantType = PaymentTenantType::ngo;
      t.tenantId = "ngo_001";
      t.transactionType = PaymentTransactionType::donation;
      t.payerUid = payer;
      t.status = status;
      t.receiptNumber = receipt;
      t.amount = 2500.75;
    });
  }
};

TEST_F(DonorPaymentsPageTest, DonationsListTheDonorsOwnShownRecordsWithANameOrEmail) {
  // Matches the donor's mobile but carries neither name nor email, so it is left out.
  const QString mobileOnly = donation("", "", "9876543210", 300);
  const QString emailOnly = donation("", "parent.s1.x@pay.in", "", 2500.75);
  // The email matches, but the donation was not to be shown publicly, so it stays hidden even from
  // its donor.
  const QString hidden = donation("Sita", "parent.s1.x@pay.in", "", 800, false);
  const QString named = donation("Sita", "", "9876543210", 1200);
  // The mobile differs from the donor's in the last digit alone, so a loose match would let this
  // one in.
  const QString someoneElse = donation("Sita", "sita@elsewhere.in", "9876543211", 900);
  signInDonor();
  AppLocale::setHindi(false);
  auto* page = show(new DonorPaymentHistoryPage(*container));
  ASSERT_TRUE(spinUntil([page] { return !page->loading(); }));
  EXPECT_EQ(page->ngoId(), "ngo_001");
  EXPECT_EQ(page->tabs()->count(), 3);
  EXPECT_EQ(page->tabs()->tabText(0), "Donations");
  QStringList ids;
  for (const DonationRecord& d : page->donationsTab()->shown()) ids << d.id;
  EXPECT_EQ(ids.size(), 2);
  EXPECT_TRUE(ids.contains(emailOnly) && ids.contains(named));
  EXPECT_FALSE(ids.contains(mobileOnly) || ids.contains(hidden) || ids.contains(someoneElse));
  for (const DonationRecord& d : page->donationsTab()->shown()) {
    if (d.id != emailOnly) continue;
    // The donation has no donor name, so nothing follows the dash; the amount is rounded as on the
    // parent's cards.
    EXPECT_EQ(DonorDonationsTab::titleLine(d), "₹2501 — ");
    EXPECT_EQ(DonorDonationsTab::subtitleLine(d), "Library | UPI\nReceipt: " + d.receiptNumber);
  }
}

TEST_F(DonorPaymentsPageTest, ReceiptsAreTheUsersApprovedPaymentsNamedByTheNgo) {
  put("ngos/ngo_001", {{"name", "Sewa Sankalp Trust"}});
  const QString uid = signInDonor();
  ngoPayment("ok", uid, PaymentVerificationStatus::approved, QString("RCP-77"));
  ngoPayment("bare", uid, PaymentVerificationStatus::approved, std::nullopt);
  ngoPayment("waiting", uid, PaymentVerificationStatus::pending, QString("RCP-78"));
  ngoPayment("refused", uid, PaymentVerificationStatus::rejected, QString("RCP-79"));
  ngoPayment("other", "someone", PaymentVerificationStatus::approved, QString("RCP-80"));
  auto* page = show(new DonorPaymentHistoryPage(*container));
  DonorReceiptsTab* receipts = page->receiptsTab();
  ASSERT_TRUE(spinUntil([page, receipts] { return !page->loading() && receipts->shownIds().size() == 2; }));
  const QStringList shownIds = receipts->shownIds();
  // Compared as sets because the payments all carry the creation time set by pendingTx, so their
  // order is not fixed by date.
  EXPECT_EQ(QSet<QString>(shownIds.begin(), shownIds.end()), (QSet<QString>{"ok", "bare"}));
  EXPECT_EQ(receipts->organisation(), "Sewa Sankalp Trust");
  PaymentTransaction bare;
  bare.id = "bare";
  // Without a receipt number the payment's id takes its place, here and in the file name
  // receipt_bare.pdf below.
  EXPECT_EQ(DonorReceiptsTab::subtitleLine(bare), "Receipt: bare");
  bare.amount = 2500.75;
  EXPECT_EQ(DonorReceiptsTab::titleLine(bare), "₹2501");

  ASSERT_TRUE(receipts->downloadReceipt("bare"));
  ASSERT_TRUE(spinUntil([this] { return shares->shared.size() == 1; }));
  EXPECT_EQ(shares->shared[0].second, "Donation Receipt");
  EXPECT_TRUE(shares->shared[0].first.endsWith("receipt_bare.pdf")) << shares->shared[0].first.toStdString();
  // The PDF carries the name stored for the NGO, the same one the tab reports.
  EXPECT_TRUE(PayReadPdf(shares->shared[0].first).text().contains("Sewa Sankalp Trust"));
}

TEST_F(DonorPaymentsPageTest, TheNgoIsTheUsersElseTheirSchoolsAndCertificatesLeadToTheDownload) {
  // This parent has no NGO set, so the page takes the one belonging to school s2.
  signInDonor("s2");
  auto* page = show(new DonorPaymentHistoryPage(*container));
  ASSERT_TRUE(spinUntil([page] { return !page->loading(); }));
  EXPECT_EQ(page->ngoId(), "ngo_002");
  // Without an NGO of its own the receipt names the stand-in organisation.
  EXPECT_EQ(page->receiptsTab()->organisation(), "Dornavi Trust");
  // findChild gives null when no such widget exists, so the pointer itself is the check.
  EXPECT_TRUE(page->certificatesTab()->findChild<QWidget*>("donorCertificatesDownload"));
  signInPerson("parent", "nowhere");
  // Replaces the first window, so `page` is not used after this line.
  auto* lone = show(new DonorPaymentHistoryPage(*container));
  ASSERT_TRUE(spinUntil([lone] { return !lone->loading(); }));
  // Neither the user nor the unknown school leads to an NGO, so the page falls back to ngo_001.
  EXPECT_EQ(lone->ngoId(), "ngo_001");
}

}  // namespace
