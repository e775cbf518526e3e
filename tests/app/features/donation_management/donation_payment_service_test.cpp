// The donation road against a server the test scripts: which calls are made in which case, what is
// recorded, and what the donor is told.
#include "core/audit/audit_log_service.h"
#include "core/donations/donation_firestore_service.h"
#include "core/functions/cloud_functions_service.h"
#include "features/donation_management/data/services/donation_payment_service.h"

#include "cloud/cloud_app.h"
#include "cloud/functions.h"
#include "support/app_fixture.h"
#include "support/cloud_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace lumora::test;

// Runs the real payment, donation, audit and function services on an embedded backend whose four
// callables are scripted. A test sets `answers` and `failing`, calls the payment service, and then
// compares the result with `calls` and with the stored documents. A callable without a scripted
// answer returns an empty map.
class DonationRoadTest : public BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    app = makeEmbeddedCloud();
    functions = std::make_unique<CloudFunctionsService>(*app);
    donations = std::make_unique<DonationFirestoreService>(app->firestore());
    audit = std::make_unique<AuditLogService>(app->firestore());
    payments = std::make_unique<DonationPaymentService>(*donations, *functions, *audit);
    for (const char* name : {"createDonationOrder", "verifyDonationPayment", "autoReconcilePayment",
                             "deliverDonationDocuments"}) {
      // Made into a QString of its own and captured by value, because the handler is called long
      // after this loop has ended.
      const QString callable = QString::fromLatin1(name);
      app->functions().registerHandler(
          callable, [this, callable](const cloud::CallContext&, const cloud::Value& data) -> QCoro::Task<cloud::Map> {
            // Noted before the failure check, so a call that is made to fail still counts as a
            // call.
            calls[callable] << data.toMap();
            if (failing.contains(callable)) throw cloud::CloudException("unavailable", "server down", 503);
            // A copy: the answer is handed on by moving it.
            cloud::Map answer = answers[callable];
            co_return answer;
          });
    }
  }

  // No receipt number, order id or payment id is set: these have to come out of
  // completeDonation(). A campaign is attached only when a test wants its total to move.
  static DonationRecord form(std::optional<QString> campaignId = std::nullopt) {
    DonationRecord d;
    d.donorName = "Meera Joshi";
    d.donorEmail = "meera@example.in";
    d.donorMobile = "9812345678";
    d.city = "Udaipur";
    d.amount = 2500;
    d.category = DonationCategory::library;
    d.paymentMethod = PaymentMethod::upi;
    d.campaignId = std::move(campaignId);
    return d;
  }
  QList<cloud::DocumentSnapshot> docs(const QString& collection) {
    QList<cloud::DocumentSnapshot> out;
    // Read through the server's handle, while the services under test write through
    // app->firestore().
    const cloud::QuerySnapshot snap = await(app->serverFirestore().collection(collection).get());
    for (const cloud::DocumentSnapshot& d : snap.docs()) out << d;
    return out;
  }

  std::shared_ptr<cloud::CloudApp> app;
  std::unique_ptr<CloudFunctionsService> functions;
  std::unique_ptr<DonationFirestoreService> donations;
  std::unique_ptr<AuditLogService> audit;
  // Declared after the services it is built from, so it is destroyed before them. Keep that order
  // when adding members.
  std::unique_ptr<DonationPaymentService> payments;
  // The arguments of each call by callable name, oldest first. Indexing with [] adds an empty
  // entry for an unknown name, so use contains() to ask whether a call was made.
  std::map<QString, QList<cloud::Map>> calls;
  std::map<QString, cloud::Map> answers;
  // Names listed here throw instead of answering. A name stays listed until the test clears it.
  QStringList failing;
};

TEST_F(DonationRoadTest, ADemoOrderIsRecordedHereWithoutVerification) {
  await(app->serverFirestore().doc("ngos/ngo_001/campaigns/c1").set(
      cloud::Map{{"title", "Books"}, {"goalAmount", 10000.0}, {"raisedAmount", 500.0}}));
  // The server answers with a receipt number but marks it as a demo. The test expects that number
  // to be dropped, a new one to be made, and the donation to be recorded from this side.
  answers["autoReconcilePayment"] = {{"success", true}, {"receiptNumber", "DON-2026-111111"}, {"demo", true}};
  failing << "deliverDonationDocuments";
  const PaymentVerifyResult r = await(payments->completeDonation(form("c1"), "demo_1765600958210", QString("demo_pay")));

  // The demo_ prefix of the order id is enough to skip the verification call.
  EXPECT_FALSE(calls.contains("verifyDonationPayment"));
  ASSERT_TRUE(r.success);
  ASSERT_TRUE(r.receiptNumber);
  EXPECT_TRUE(r.receiptNumber->startsWith("DON-")) << r.receiptNumber->toStdString();
  EXPECT_NE(*r.receiptNumber, "DON-2026-111111");
  EXPECT_EQ(r.message, "Thank you for your donation! Certificate " + *r.receiptNumber + " generated.");
  const QList<cloud::DocumentSnapshot> stored = docs("ngos/ngo_001/donations");
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored.front().id(), r.donationId);
  const DonationRecord d = DonationRecord::fromFirestore(stored.front().id(), stored.front().data());
  // Pins the number of stored fields, so a field added to or lost from the record shows up here.
  EXPECT_EQ(stored.front().data().size(), 23);
  EXPECT_EQ(d.receiptNumber, *r.receiptNumber);
  EXPECT_EQ(d.qrVerificationCode, "TESSARO|cert|ngo_001|" + *r.receiptNumber);
  EXPECT_EQ(d.razorpayOrderId, "demo_1765600958210");
  EXPECT_EQ(d.razorpayPaymentId, "demo_pay");
  EXPECT_EQ(d.campaignId, "c1");
  const cloud::DocumentSnapshot campaign = await(app->serverFirestore().doc("ngos/ngo_001/campaigns/c1").get());
  // 500 raised before plus the 2500 of this donation.
  EXPECT_DOUBLE_EQ(campaign.data().value("raisedAmount").toDouble(), 3000.0);

  // The reconciliation was asked with the 15 entries and the donor's state and choice to be shown, which
  // the server records (a map: their order is the map's); the delivery failed and changed nothing.
  ASSERT_EQ(calls["autoReconcilePayment"].size(), 1);
  QStringList sentKeys = calls["autoReconcilePayment"].front().keys();
  sentKeys.sort();
  QStringList wantedKeys({"paymentType", "ngoId", "amount", "orderId", "paymentId", "gateway", "donorName",
                         "donorEmail", "donorMobile", "city", "category", "purpose", "schoolId", "campaignId",
                         "status", "state", "showPublicly"});
  wantedKeys.sort();
  // Both lists are sorted and joined into one string, so a failure prints the complete sets next
  // to each other.
  EXPECT_EQ(sentKeys.join(','), wantedKeys.join(','));
  EXPECT_EQ(calls["autoReconcilePayment"].front().value("paymentType").toString(), "donation");
  EXPECT_EQ(calls["autoReconcilePayment"].front().value("status").toString(), "success");
  // The gateway sent is the name of the payment method chosen in the form.
  EXPECT_EQ(calls["autoReconcilePayment"].front().value("gateway").toString(), "upi");
  ASSERT_EQ(calls["deliverDonationDocuments"].size(), 1);
  // The documents are asked for under the number that was recorded, not the one the server
  // offered.
  EXPECT_EQ(calls["deliverDonationDocuments"].front().value("receiptNumber").toString(), *r.receiptNumber);
  EXPECT_TRUE(calls["deliverDonationDocuments"].front().value("thankYouMessage").toString().startsWith(
      "Thank you Meera Joshi! Your generous donation supports rural education."));
  const QList<cloud::DocumentSnapshot> entries = docs("audit_logs");
  ASSERT_EQ(entries.size(), 1);
  // With nobody signed in, the entry is made under the fixed id "donor" and takes its name from
  // the form.
  EXPECT_EQ(entries.front().data().value("actorUid").toString(), "donor");
  EXPECT_EQ(entries.front().data().value("actorName").toString(), "Meera Joshi");
  EXPECT_FALSE(entries.front().data().contains("schoolId"));
  EXPECT_FALSE(entries.front().data().contains("ngoId"));
}

TEST_F(DonationRoadTest, AFailedVerificationWritesNothing) {
  const struct {
    const char* name;
    bool callFails;
    QString message;
  } cases[] = {{"refused", false, "Payment verification failed"}, {"unreachable", true, "Payment verification failed"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answers["verifyDonationPayment"] = {{"success", false}};
    // The name stays in `failing` after this round, so the unreachable case has to come last; a
    // case added behind it would fail too unless the list is cleared.
    if (c.callFails) failing << "verifyDonationPayment";
    const PaymentVerifyResult r = await(payments->completeDonation(form(), "order_Q1", std::nullopt));
    EXPECT_FALSE(r.success);
    // The donor reads the same words whether the server said no or could not be reached.
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.receiptNumber, std::nullopt);
  }
  // The missing payment id goes out as an empty string. Compare schoolId in createOrder(), which
  // is left out altogether when there is none.
  EXPECT_EQ(calls["verifyDonationPayment"].front().value("paymentId").toString(), "");
  EXPECT_FALSE(calls.contains("autoReconcilePayment"));
  EXPECT_TRUE(docs("ngos/ngo_001/donations").isEmpty());
  EXPECT_TRUE(docs("audit_logs").isEmpty());
}

TEST_F(DonationRoadTest, ADonationTheServerRecordedIsNotRecordedAgain) {
  answers["verifyDonationPayment"] = {{"success", true}};
  // Not a demo, and with a donation id: the server has stored the donation, so a second record
  // here would count it twice.
  answers["autoReconcilePayment"] = {{"receiptNumber", "DON-2026-482913"}, {"donationId", "abc"}, {"demo", false}};
  const PaymentVerifyResult r = await(payments->completeDonation(form(), "order_Q2", QString("pay_9")));
  ASSERT_TRUE(r.success);
  EXPECT_EQ(r.receiptNumber, "DON-2026-482913");
  EXPECT_EQ(r.donationId, "abc");
  EXPECT_TRUE(docs("ngos/ngo_001/donations").isEmpty());
  const QList<cloud::DocumentSnapshot> entries = docs("audit_logs");
  ASSERT_EQ(entries.size(), 1);
  // The audit entry is still written on this side, and it points to the server's donation id.
  EXPECT_EQ(entries.front().data().value("entityId").toString(), "abc");
  EXPECT_EQ(entries.front().data().value("metadata").toMap().value("receipt").toString(), "DON-2026-482913");
  EXPECT_EQ(entries.front().data().value("metadata").toMap().value("autoReconciled"), cloud::Value(true));

  // A delivery that fails does not undo the donation.
  failing << "deliverDonationDocuments";
  answers["autoReconcilePayment"] = {{"receiptNumber", "DON-2026-000777"}, {"donationId", "def"}};
  const PaymentVerifyResult again = await(payments->completeDonation(form(), "order_Q3", QString("pay_10")));
  EXPECT_TRUE(again.success);
  EXPECT_EQ(again.message, "Thank you for your donation! Certificate DON-2026-000777 generated.");
  // One delivery that worked and one that failed: the call is made for each donation, whatever
  // becomes of it.
  EXPECT_EQ(calls["deliverDonationDocuments"].size(), 2);
}

TEST_F(DonationRoadTest, AFailedOrderFailsAndRecordsNothing) {
  failing << "createDonationOrder";
  EXPECT_THROW(await(payments->createOrder(std::nullopt, DonationCategory::education, PaymentMethod::upi, std::nullopt,
                                           500)),
               std::exception);
  failing.clear();
  // The call itself succeeds here, but its answer has no orderId. That must fail as well, since
  // there would be nothing to pay against.
  answers["createDonationOrder"] = {{"keyId", "k"}};
  EXPECT_THROW(await(payments->createOrder(std::nullopt, DonationCategory::education, PaymentMethod::upi, std::nullopt,
                                           500)),
               std::exception);
  answers["createDonationOrder"] = {{"orderId", "demo_42"}, {"demo", true}};
  const PaymentOrderResult order =
      await(payments->createOrder(QString("c1"), DonationCategory::smartClassroom, PaymentMethod::netBanking, std::nullopt, 99.5));
  EXPECT_EQ(order.orderId, "demo_42");
  EXPECT_TRUE(order.demo);
  // The last of three calls: the two attempts that threw were noted as well.
  const cloud::Map sent = calls["createDonationOrder"].back();
  EXPECT_EQ(sent.value("category").toString(), "smartClassroom");
  EXPECT_EQ(sent.value("paymentMethod").toString(), "netBanking");
  EXPECT_EQ(sent.value("campaignId").toString(), "c1");
  EXPECT_FALSE(sent.contains("schoolId"));
  // Creating an order, even a successful one, writes neither a donation nor an audit entry; that
  // is left to completeDonation().
  EXPECT_TRUE(docs("ngos/ngo_001/donations").isEmpty());
  EXPECT_TRUE(docs("audit_logs").isEmpty());
}

}  // namespace
