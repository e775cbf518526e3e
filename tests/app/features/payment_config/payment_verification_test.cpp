// Submissions, approvals into the fee ledger or the NGO's reconciliation, rejections, and receipts.
#include "payment_config_fixture.h"

#include "core/cloud/document_reader.h"

#include <gtest/gtest.h>

namespace {

using namespace payconf_test;

class PaymentVerificationTest : public PaymentTest {
 protected:
  // A pending transaction stored as the payer's submission would be, with its fields set by `shape`.
  PaymentTransaction pendingTx(const QString& id, std::function<void(PaymentTransaction&)> shape = {}) {
    // The defaults describe a UPI school fee of 1500 in s1 with no student, receipt number or
    // references, so a test sets only the fields its case depends on.
    PaymentTransaction t;
    t.id = id;
    t.tenantId = "s1";
    t.transactionType = PaymentTransactionType::schoolFee;
    t.amount = 1500;
    t.method = PaymentMethodType::upi;
    t.payerName = "Sita Devi";
    t.payerUid = "parent1";
    t.createdAt = kit::LocalDateTime(2025, 4, 5, 9, 7);
    // Runs before the path is built, so a test that changes the tenant also moves the document.
    // With ngo and ngo_001 it lands in that NGO's collection, not in the school's.
    if (shape) shape(t);
    put(paymentTenantPath(t.tenantType, t.tenantId) + "/payment_transactions/" + id, t.toFirestore());
    return t;
  }
  PaymentTransaction storedTx(const PaymentTransaction& t) {
    // The stored document is dereferenced unchecked, so this may be called only for a transaction
    // that was put before.
    return PaymentTransaction::fromFirestore(
        t.id, *stored(paymentTenantPath(t.tenantType, t.tenantId) + "/payment_transactions/" + t.id));
  }
  QList<FeePayment> feePayments() {
    QList<FeePayment> out;
    for (const cloud::DocumentSnapshot& d : storedDocs("schools/s1/fee_payments"))
      out << FeePayment::fromFirestore(d.id(), d.data());
    return out;
  }
  // The server's reconciliation answered by the test; each request recorded.
  void recordReconciliation(bool serverDown) {
    cloudApp->functions().registerHandler(
        "autoReconcilePayment",
        [this, serverDown](const cloud::CallContext&, const cloud::Value& data) -> QCoro::Task<cloud::Map> {
          // Recorded before the failure is thrown, so a test can see what was sent even when the
          // server is down.
          reconciled << data.toMap();
          if (serverDown) throw cloud::CloudException("unavailable", "server down", 503);
          co_return cloud::Map{{"success", true}};
        });
  }
  QList<cloud::Map> reconciled;
};

TEST_F(PaymentVerificationTest, SubmissionsArePendingWithAFreeReceiptNumber) {
  // The receipt number comes from the last five digits of the clock: 1700000046813 gives
  // RCP-46813. Setting the clock makes that number predictable and brings about the clash below.
  setNowMs(1'700'000'046'813);
  const QString payer = signInPerson("parent", "s1");
  const QString id = await(verification().submitManualPayment("s1", 750, PaymentMethodType::cash, "Sita", std::nullopt));
  const cloud::Map doc = *stored("schools/s1/payment_transactions/" + id);
  EXPECT_EQ(doc.value("receiptNumber").toString(), "RCP-46813");
  EXPECT_EQ(doc.value("status").toString(), "pending");
  EXPECT_EQ(doc.value("payerUid").toString(), payer);
  EXPECT_TRUE(doc.value("transactionRef").isNull());
  EXPECT_TRUE(doc.value("studentId").isNull());
  // The same millisecond again: the number is taken, so the next one.
  const QString second = await(verification().submitManualPayment("s1", 750, PaymentMethodType::upi, "Sita", "UTR1"));
  EXPECT_EQ(stored("schools/s1/payment_transactions/" + second)->value("receiptNumber").toString(), "RCP-46814");

  // The payer's own list; someone else's submission, a zero amount and signed out are refused.
  std::optional<PaymentFeed<PaymentTransaction>> mine;
  // Asks for the payer's own pending transactions, both of which were just submitted. The optional
  // stays empty until the feed first delivers, so no answer yet differs from an empty list.
  auto stream = config().watchTransactions(PaymentTenantType::school, "s1", payer, PaymentVerificationStatus::pending);
  auto sub = stream.listen([&mine](const PaymentFeed<PaymentTransaction>& f) { mine = f; });
  spinUntil([&mine] { return mine.has_value(); });
  ASSERT_TRUE(mine);
  // The feed reports a refusal in its error field, so that is checked besides the number of items.
  EXPECT_EQ(mine->error, std::nullopt);
  EXPECT_EQ(mine->items.size(), 2);
  PaymentTransaction forOther;
  forOther.tenantId = "s1";
  forOther.amount = 10;
  forOther.payerUid = "someone-else";
  EXPECT_THROW(await(config().createTransaction(forOther)), PaymentAccessDenied);
  // A zero amount fails as an invalid argument, while the wrong payer and the missing sign-in fail
  // as denied access, so a caller can tell the two kinds apart.
  EXPECT_THROW(await(verification().submitManualPayment("s1", 0, PaymentMethodType::cash, "Sita", std::nullopt)),
               std::invalid_argument);
  await(container->read(authSessionProvider).signOut());
  EXPECT_THROW(await(verification().submitManualPayment("s1", 5, PaymentMethodType::cash, "Sita", std::nullopt)),
               PaymentAccessDenied);
  // Still the two submissions from the start: none of the three refused calls left a document
  // behind.
  EXPECT_EQ(storedDocs("schools/s1/payment_transactions").size(), 2);
}

TEST_F(PaymentVerificationTest, ApprovalKeepsTheReceiptNumberAndRecordsOneFeePayment) {
  signInPerson("principal", "s1");
  // The transaction already has a receipt number, so approval has to carry it over to the ledger
  // and the audit entry instead of issuing a new one. The student id is what makes it enter the
  // ledger.
  const PaymentTransaction t = pendingTx("t1", [](PaymentTransaction& t) {
    t.studentId = "stu1";
    t.receiptNumber = "RCP-42";
  });
  await(verification().approve("Sita Devi", t));
  const PaymentTransaction after = storedTx(t);
  EXPECT_EQ(after.status, PaymentVerificationStatus::approved);
  EXPECT_EQ(after.receiptNumber, "RCP-42");
  EXPECT_EQ(after.verifiedBy, "principal s1");
  EXPECT_TRUE(after.verifiedAt);
  ASSERT_EQ(feePayments().size(), 1);
  EXPECT_EQ(feePayments().front().receiptNo, "RCP-42");
  EXPECT_EQ(feePayments().front().studentId, "stu1");
  EXPECT_EQ(feePayments().front().mode, PaymentMode::upi);
  const cloud::Map audit = storedDocs("audit_logs").front().data();
  EXPECT_EQ(audit.value("action").toString(), "payment_approved");
  EXPECT_EQ(audit.value("metadata").toMap().value("receiptNo").toString(), "RCP-42");

  // A second approval, and a rejection after it, are refused and change nothing.
  for (bool approveAgain : {true, false}) {
    // Both attempts pass the same t, which still says pending in memory. The refusal therefore has
    // to come from the status in the store and not from the object passed in.
    try {
      if (approveAgain) {
        await(verification().approve("Sita Devi", t));
      } else {
        await(verification().reject("late", t));
      }
      ADD_FAILURE() << "a decided payment was decided again";
    } catch (const PaymentAlreadyDecided& e) {
      // The test does not set a language, so the message is accepted in English or in Hindi.
      EXPECT_TRUE(e.message() == "Payment is already approved." || e.message() == "भुगतान पहले ही approved है।")
          << e.message().toStdString();
    }
  }
  EXPECT_EQ(feePayments().size(), 1);
  // The whole transaction is compared, so a refused rejection that still changed the reason or the
  // verifier would be noticed. The audit log must not grow either.
  EXPECT_EQ(storedTx(t), after);
  EXPECT_EQ(storedDocs("audit_logs").size(), 1);
}

TEST_F(PaymentVerificationTest, AnOnlinePaymentEntersTheLedgerWithItsGatewayReference) {
  signInPerson("principal", "s1");
  // No transaction reference is set, so the ledger entry has to take the gateway's payment id in
  // its place. The receipt number is missing too, and approval has to issue one.
  const PaymentTransaction t = pendingTx("t2", [](PaymentTransaction& t) {
    t.studentId = "stu1";
    t.method = PaymentMethodType::onlineGateway;
    t.gatewayPaymentId = "pay_ABC";
  });
  await(verification().approve("Sita Devi", t));
  ASSERT_EQ(feePayments().size(), 1);
  EXPECT_EQ(feePayments().front().mode, PaymentMode::online);
  EXPECT_EQ(feePayments().front().transactionRef, "pay_ABC");
  // Its new receipt number is one the school's fee payments do not hold.
  EXPECT_EQ(storedTx(t).receiptNumber, feePayments().front().receiptNo);

  // Without a student only the transaction changes.
  const PaymentTransaction plain = pendingTx("t3", [](PaymentTransaction& t) { t.receiptNumber = "RCP-9"; });
  await(verification().approve("Sita Devi", plain));
  // Still the one entry from t2: a payment without a student is approved without touching the fee
  // ledger.
  EXPECT_EQ(feePayments().size(), 1);
  EXPECT_EQ(storedTx(plain).status, PaymentVerificationStatus::approved);
}

TEST_F(PaymentVerificationTest, AnNgoDonationGoesToReconciliationAndCompletesWithTheServerDown) {
  for (bool serverDown : {false, true}) {
    recordReconciliation(serverDown);
    signInPerson("ngoAdmin", "s1", "ngo_001");
    // Each pass needs an id of its own, because d1 is already approved when the second pass starts
    // and could not be decided again.
    const PaymentTransaction t = pendingTx(serverDown ? "d2" : "d1", [](PaymentTransaction& t) {
      t.tenantType = PaymentTenantType::ngo;
      t.tenantId = "ngo_001";
      t.transactionType = PaymentTransactionType::donation;
      t.amount = 500;
    });
    await(verification().approve("Sita Devi", t));
    ASSERT_FALSE(reconciled.isEmpty());
    // Taken out of the list, so that the request of the first pass cannot satisfy the check in the
    // second.
    const cloud::Map sent = reconciled.takeLast();
    // The type is checked because 500 is a whole number and could just as well be sent as an
    // integer; the amount has to travel as a double.
    EXPECT_EQ(sent.value("amount").type(), cloud::Value::Type::Double);
    EXPECT_EQ(sent.value("amount").toDouble(), 500.0);
    EXPECT_EQ(sent.value("gateway").toString(), "manual");
    EXPECT_EQ(sent.value("ngoId").toString(), "ngo_001");
    // Holds in both passes: the approval neither throws nor stays pending when the reconciliation
    // call fails.
    EXPECT_EQ(storedTx(t).status, PaymentVerificationStatus::approved);
  }
  EXPECT_TRUE(feePayments().isEmpty());
}

TEST_F(PaymentVerificationTest, TheEmbeddedReconciliationRecordsTheDonationUnderItsNgo) {
  signInPerson("ngoAdmin", "s1", "ngo_001");
  const PaymentTransaction t = pendingTx("d1", [](PaymentTransaction& t) {
    t.tenantType = PaymentTenantType::ngo;
    t.tenantId = "ngo_001";
    t.transactionType = PaymentTransactionType::donation;
    t.amount = 500;
  });
  await(verification().approve("Sita Devi", t));
  const auto records = cloudApp->serverStore()->list("payment_reconciliations", "ngos/ngo_001");
  ASSERT_EQ(records.size(), 1u);
  // Rupees are recorded in paise: 500 times 100 gives 50000. No test handler is registered here,
  // so the embedded function does the conversion.
  EXPECT_EQ(records.front().data.value("amountPaise").toInt(), 50000);
  const cloud::Map answer = await(cloudApp->functions().call(
      "autoReconcilePayment", cloud::Value(cloud::Map{{"ngoId", "ngo_001"}, {"amount", 1.0}})));
  EXPECT_EQ(answer, (cloud::Map{{"success", true}, {"demo", true}}));
  // An administrator of another NGO is refused.
  signInPerson("ngoAdmin", "s2", "ngo_002");
  EXPECT_THROW(await(cloudApp->functions().call("autoReconcilePayment",
                                                cloud::Value(cloud::Map{{"ngoId", "ngo_001"}, {"amount", 1.0}}))),
               cloud::CloudException);
  // One record from the approval and one from the direct call. The refused call of the other NGO's
  // administrator adds none.
  EXPECT_EQ(cloudApp->serverStore()->list("payment_reconciliations", "ngos/ngo_001").size(), 2u);
}

TEST_F(PaymentVerificationTest, RejectionKeepsTheReceiptNumberAndOnlyAdministratorsDecide) {
  const PaymentTransaction t = pendingTx("t4", [](PaymentTransaction& t) { t.receiptNumber = "RCP-77"; });
  signInPerson("parent", "s1");
  EXPECT_THROW(await(verification().reject("no", t)), PaymentAccessDenied);
  // The parent also tries to write the status directly, past the verification service, so the
  // store itself has to refuse the change.
  EXPECT_THROW(await(cloudApp->firestore().doc("schools/s1/payment_transactions/t4").set({{"status", "approved"}},
                                                                                          cloud::SetOptions::merged())),
               cloud::CloudException);
  signInPerson("principal", "s2");
  EXPECT_THROW(await(verification().approve("x", t)), PaymentAccessDenied);
  // After a parent's two attempts and one by the principal of another school, the payment must
  // still be open for the right principal below.
  EXPECT_EQ(storedTx(t).status, PaymentVerificationStatus::pending);

  signInPerson("principal", "s1");
  await(verification().reject("Invalid payment", t));
  const PaymentTransaction after = storedTx(t);
  EXPECT_EQ(after.status, PaymentVerificationStatus::rejected);
  EXPECT_EQ(after.rejectionReason, "Invalid payment");
  EXPECT_EQ(after.verifiedBy, "principal s1");
  EXPECT_TRUE(after.verifiedAt);
  EXPECT_EQ(after.receiptNumber, "RCP-77");
  EXPECT_EQ(storedDocs("audit_logs").front().data().value("metadata").toMap().value("reason").toString(),
            "Invalid payment");
}

TEST_F(PaymentVerificationTest, ReceiptsPrintOnlyTheLinesTheTransactionHas) {
  PaymentTransaction t;
  // No receipt number is set, so the transaction id stands in for it, both on the receipt and in
  // the file name.
  t.id = "tx123";
  t.transactionType = PaymentTransactionType::schoolFee;
  t.amount = 1500;
  t.method = PaymentMethodType::upi;
  t.payerName = "Sita Devi";
  t.createdAt = kit::LocalDateTime(2025, 4, 5, 9, 7);
  School school;
  school.name = "Govt Inter College Rampur";
  const QString bare = await(PaymentReceiptService::generateFeeReceipt(school, t));
  EXPECT_TRUE(bare.endsWith("/receipt_tx123.pdf")) << bare.toStdString();
  const PayReadPdf plain(bare);
  ASSERT_EQ(plain.pages(), 1);
  // The page is A5 in points: 148 mm / 25.4 * 72 is 419.528 and 210 mm / 25.4 * 72 is 595.276.
  EXPECT_TRUE(plain.pdfinfoPageSize().startsWith("419.528 x 595.276 pts")) << plain.pdfinfoPageSize().toStdString();
  const QString text = plain.text();
  // The date is printed day first without leading zeros, but the minutes keep theirs: 5 April
  // 2025, 9:07 becomes 5/4/2025 9:07. The amount has two decimals, and the type appears as its
  // enum name.
  for (const char* line : {"Receipt No: tx123", "Payer: Sita Devi", "Type: schoolFee", "Method: UPI / यूपीआई",
                           "₹1500.00", "Date: 5/4/2025 9:07", "Govt Inter College Rampur"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
  }
  // The labels themselves must be missing, so a line without a value is left out and not printed
  // blank.
  for (const char* absent : {"Transaction ID: ", "Gateway Payment: ", "Verified by: "})
    EXPECT_FALSE(text.contains(absent)) << absent;

  // With the optional fields set, the same transaction must now print each of those lines, and the
  // receipt number replaces the id in the text and in the file name.
  t.receiptNumber = "RCP-42";
  t.transactionRef = "UTR9";
  t.gatewayPaymentId = "pay_1";
  t.verifiedBy = "Asha";
  // This call takes the issuer's name and the payment type as text, so an NGO receipt needs no
  // School, and the given type is printed.
  const PayReadPdf full(await(PaymentReceiptService::generate("Seva NGO", "NGO Donation", t)));
  EXPECT_TRUE(full.path.endsWith("/receipt_RCP-42.pdf"));
  for (const char* line : {"Receipt No: RCP-42", "Transaction ID: UTR9", "Gateway Payment: pay_1",
                           "Verified by: Asha", "NGO Donation"}) {
    EXPECT_TRUE(full.text().contains(QString::fromUtf8(line))) << line;
  }
}

}  // namespace
