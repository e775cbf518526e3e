// The embedded server's side of a donation, called as a signed-out donor's client calls it, under the
// deployed rules: orders it issued, and nothing else, are verified, reconciled and delivered.
#include "core/auth/session/auth_session_notifier.h"
#include "core/functions/cloud_functions_service.h"
#include "core/messaging/server/message_outbox.h"

#include "cloud/embedded/server_store.h"
#include "support/app_test_device.h"

#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

// The calls go through the client's functions service with nobody signed in, while the results are
// inspected through the server's own store. A test can thus see what the server recorded even
// where the donor may not read it.
class EmbeddedDonationTest : public AppTestDevice {
 protected:
  CloudFunctionsService& functions() { return container->read(cloudFunctionsServiceProvider); }
  // Runs a reconciliation to its end. A refusal shows as an answer without a receipt number, which
  // is why the tests compare that field with an empty string.
  QVariantMap reconcile(const QString& orderId, double amount, QVariantMap extra = {}) {
    return await(startReconcile(orderId, amount, std::move(extra)));
  }
  // Returns the task without waiting for it, so that a test can have two reconciliations under way
  // at the same time.
  QCoro::Task<QVariantMap> startReconcile(const QString& orderId, double amount, QVariantMap extra = {}) {
    QVariantMap request{{"paymentType", "donation"},
                        {"ngoId", "ngo_001"},
                        {"amount", amount},
                        {"orderId", orderId},
                        {"paymentId", "demo_pay"},
                        {"gateway", "upi"},
                        {"donorName", "Meera Joshi"},
                        {"donorEmail", "meera@example.in"},
                        {"donorMobile", "9812345678"},
                        {"city", "Udaipur"},
                        {"category", "library"},
                        {"purpose", ""},
                        {"schoolId", QVariant()},
                        {"campaignId", QVariant()},
                        {"status", "success"}};
    // Inserting a map replaces the values of keys already present, so `extra` can override any
    // default above as well as add new keys.
    request.insert(extra);
    return functions().autoReconcilePayment(request);
  }
};

// The refusals are tried before the valid call, so the single donation counted afterwards also
// proves that none of them recorded anything.
TEST_F(EmbeddedDonationTest, ASignedOutDonorsOrderIsADemoThatOnlyItsServerCompletes) {
  ASSERT_FALSE(container->read(authSessionProvider).state().user);
  const QVariantMap order = await(functions().createDonationOrder(2500, "library", "upi"));
  const QString orderId = order.value("orderId").toString();
  EXPECT_TRUE(orderId.startsWith("demo_")) << orderId.toStdString();
  EXPECT_EQ(order.value("demo"), true);
  // The server keeps its own copy of the order. Verification and reconciliation can be checked
  // against it rather than against what the caller claims.
  ASSERT_TRUE(cloudApp->serverStore()->get("donation_orders", orderId));

  // Orders it never issued are refused; a verification that fails answers no success.
  EXPECT_EQ(await(functions().verifyDonationPayment("order_forged", "pay_1")).value("success"), false);
  EXPECT_EQ(await(functions().verifyDonationPayment(orderId, "demo_pay")).value("success"), true);
  // The id has the right prefix but was never issued; looking like a demo order is not enough.
  EXPECT_EQ(reconcile("demo_999", 2500).value("receiptNumber").toString(), "");
  // Not the order's amount: refused, nothing recorded.
  EXPECT_EQ(reconcile(orderId, 250000).value("receiptNumber").toString(), "");

  const QVariantMap done = reconcile(orderId, 2500);
  const QString receipt = done.value("receiptNumber").toString();
  EXPECT_TRUE(receipt.startsWith("DON-")) << receipt.toStdString();
  EXPECT_NE(done.value("demo"), true);
  const cloud::QuerySnapshot stored = await(cloudApp->serverFirestore().collection("ngos/ngo_001/donations").get());
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored.docs().front().id(), done.value("donationId").toString());
  EXPECT_EQ(stored.docs().front().data().value("razorpayOrderId").toString(), orderId);
  EXPECT_EQ(stored.docs().front().data().value("receiptNumber").toString(), receipt);
  // Asked again, the order answers its one donation.
  EXPECT_EQ(reconcile(orderId, 2500).value("donationId"), done.value("donationId"));
  EXPECT_EQ(await(cloudApp->serverFirestore().collection("ngos/ngo_001/donations").get()).size(), 1);
  // The signed-out donor may write no audit entry; the server wrote the one completion.
  const cloud::QuerySnapshot audit = await(cloudApp->serverFirestore().collection("audit_logs").get());
  ASSERT_EQ(audit.size(), 1);
  EXPECT_EQ(audit.docs().front().data().value("action").toString(), "donation_completed");
  EXPECT_EQ(audit.docs().front().data().value("entityId").toString(), done.value("donationId").toString());
  EXPECT_EQ(audit.docs().front().data().value("actorUid").toString(), "donor");

  // The documents go to the contacts stored on the donation, whatever the caller names.
  await(functions().deliverDonationDocuments(receipt, "other@example.in", "9000000000", "Thank you", "Impact"));
  const QList<OutboxMessage> sent = MessageOutbox::of(*cloudApp).ngoMessages("ngo_001");
  ASSERT_EQ(sent.size(), 1);
  ASSERT_EQ(sent.front().recipients.size(), 1);
  EXPECT_EQ(sent.front().recipients.front().email, "meera@example.in");
  EXPECT_EQ(sent.front().recipients.front().mobile, "9812345678");
  // The two texts are joined by a line break into one body.
  EXPECT_EQ(sent.front().body, "Thank you\nImpact");
}

TEST_F(EmbeddedDonationTest, ADonorWhoAskedNotToBeShownIsRecordedHiddenAlsoOnThePublicRecord) {
  const QVariantMap order = await(functions().createDonationOrder(900, "library", "upi"));
  const QVariantMap done =
      reconcile(order.value("orderId").toString(), 900, {{"showPublicly", false}, {"state", "Rajasthan"}});
  const QString id = done.value("donationId").toString();
  ASSERT_FALSE(id.isEmpty());
  const cloud::Map stored = await(cloudApp->serverFirestore().doc("ngos/ngo_001/donations/" + id).get()).data();
  EXPECT_EQ(stored.value("showPublicly"), cloud::Value(false));
  EXPECT_EQ(stored.value("state"), cloud::Value("Rajasthan"));
  // The public record has the same id as the donation, so one can be found from the other.
  const cloud::Map shown = await(cloudApp->serverFirestore().doc("ngos/ngo_001/public_donations/" + id).get()).data();
  EXPECT_EQ(shown.value("donorName"), cloud::Value("Anonymous Donor"));
  EXPECT_EQ(shown.value("showPublicly"), cloud::Value(false));
  EXPECT_FALSE(shown.contains("donorMobile"));
}

// QCoro tasks start running when they are called, so both requests are under way before the first
// is awaited. Awaiting the first before starting the second would only test the repeated call
// again.
TEST_F(EmbeddedDonationTest, TwoReconciliationsOfOneOrderAtOnceRecordOneDonation) {
  const QString orderId = await(functions().createDonationOrder(500, "education", "upi")).value("orderId").toString();
  QCoro::Task<QVariantMap> first = startReconcile(orderId, 500);
  QCoro::Task<QVariantMap> second = startReconcile(orderId, 500);
  const QVariantMap a = await(std::move(first));
  const QVariantMap b = await(std::move(second));
  // Each answers the one donation, or is refused while the other records it.
  QStringList receipts{a.value("receiptNumber").toString(), b.value("receiptNumber").toString()};
  // A refused call has an empty receipt, which is dropped first. Two equal receipts then collapse
  // into one, so exactly one remains whichever way the race goes.
  receipts.removeAll(QString());
  receipts.removeDuplicates();
  EXPECT_EQ(receipts.size(), 1) << receipts.join(", ").toStdString();
  EXPECT_EQ(await(cloudApp->serverFirestore().collection("ngos/ngo_001/donations").get()).size(), 1);
}

// 0.004 is positive as a number but rounds to zero paise, so it is refused with 0 and -5. A slash
// would split the document path, and a bar would break the payload, whose parts are separated by
// bars.
TEST_F(EmbeddedDonationTest, OrdersOfNoPositiveAmountOrAnIdOfMoreThanOneSegmentAreRefused) {
  const struct {
    double amount;
    std::optional<QString> campaignId;
  } cases[] = {{0, std::nullopt}, {-5, std::nullopt}, {0.004, std::nullopt}, {100, QString("a/b")}, {100, QString("a|b")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    try {
      await(functions().createDonationOrder(c.amount, "education", "upi", c.campaignId));
      ADD_FAILURE() << "an order was issued";
    } catch (const CallableException& e) {
      // Creating an order reports bad input by throwing, whereas verifying and reconciling answer
      // a refusal in their result.
      EXPECT_EQ(e.code(), "invalid-argument");
    }
  }
}

}  // namespace
