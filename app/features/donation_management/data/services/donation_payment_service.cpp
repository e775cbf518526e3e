/*
 * Takes a donation from a payment order to a recorded, audited and acknowledged gift.
 * createOrder() gets an order id from the server, and completeDonation() takes that id afterwards:
 * it verifies the payment, lets the server record the donation or saves it itself, writes the
 * audit entry and sends the documents. A failed verification comes back as a result with a
 * message; errors while ordering, recording or auditing are thrown to the caller, and a failed
 * delivery is ignored.
 */
#include "features/donation_management/data/services/donation_payment_service.h"

#include "core/audit/audit_log_service.h"
#include "core/auth/domain/app_user.h"
#include "core/donations/donation_firestore_service.h"
#include "core/functions/cloud_functions_service.h"

#include <stdexcept>

namespace {

const QString kDonorActorId = QStringLiteral("donor");

// A missing value becomes an invalid QVariant, so its key is still in the request and differs from
// an empty text.
QVariant optionalText(const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant(); }

}  // namespace

const kit::Provider<DonationPaymentService> donationPaymentServiceProvider{
    "donationPaymentServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<DonationPaymentService>(ref.read(donationFirestoreServiceProvider),
                                                      ref.read(cloudFunctionsServiceProvider),
                                                      ref.read(auditLogServiceProvider));
    }};

// For a call that was answered without success; gatewayError() stands for a call that threw.
// Neither carries a donation id or receipt, as nothing has been recorded at that point.
PaymentVerifyResult PaymentVerifyResult::verificationFailed() {
  return {false, std::nullopt, std::nullopt, QStringLiteral("Payment verification failed")};
}

PaymentVerifyResult PaymentVerifyResult::gatewayError() {
  return {false, std::nullopt, std::nullopt, QStringLiteral("Payment gateway error")};
}

QString DonationPaymentService::thankYouText(const QString& donorName) {
  return QStringLiteral("Thank you ") + donorName +
         QStringLiteral("! Your generous donation supports rural education. धन्यवाद! आपका दान ग्रामीण शिक्षा को "
                        "सशक्त बनाता है।");
}

QCoro::Task<PaymentOrderResult> DonationPaymentService::createOrder(std::optional<QString> campaignId,
                                                                    DonationCategory category, PaymentMethod method,
                                                                    std::optional<QString> schoolId, double amount) {
  const QString categoryName = DonationCategoryX::name(category);
  const QString methodName = PaymentMethodX::name(method);
  const QVariantMap answer =
      co_await m_functions.createDonationOrder(amount, categoryName, methodName, campaignId, schoolId);
  const QVariant orderId = answer.value(QStringLiteral("orderId"));
  // A missing, empty or non-text id is refused here, before the caller can go on without an order.
  // toString() alone would let a number through.
  if (orderId.typeId() != QMetaType::QString || orderId.toString().isEmpty())
    throw std::runtime_error("The server issued no order");
  // A missing flag compares unequal to true, so the order counts as real unless the server says
  // otherwise.
  co_return PaymentOrderResult{orderId.toString(), answer.value(QStringLiteral("demo")) == QVariant(true)};
}

QCoro::Task<PaymentVerifyResult> DonationPaymentService::completeDonation(DonationRecord record, QString orderId,
                                                                          std::optional<QString> paymentId) {
  // Orders that isDemoOrder() accepts skip the verification call and go straight on to recording.
  if (!isDemoOrder(orderId)) {
    bool verified = false;
    try {
      const QVariantMap answer = co_await m_functions.verifyDonationPayment(orderId, paymentId.value_or(QString()));
      verified = answer.value(QStringLiteral("success")) == QVariant(true);
    } catch (...) {
      co_return PaymentVerifyResult::gatewayError();
    }
    if (!verified) co_return PaymentVerifyResult::verificationFailed();
  }

  // Built once and used twice: stored in a locally saved record and sent with the documents.
  const QString impact = DonationFirestoreService::buildImpactMessage(record.category, record.amount);
  const QVariantMap request{{"paymentType", QStringLiteral("donation")},
                            {"ngoId", record.ngoId},
                            {"amount", record.amount},
                            {"orderId", orderId},
                            {"paymentId", optionalText(paymentId)},
                            {"gateway", PaymentMethodX::name(record.paymentMethod)},
                            {"donorName", record.donorName},
                            {"donorEmail", record.donorEmail},
                            {"donorMobile", record.donorMobile},
                            {"city", record.city},
                            // The server records the donation: without the donor's choice it would name
                            // on the public pages a donor who asked not to be shown.
                            {"state", record.state},
                            {"showPublicly", record.showPublicly},
                            {"category", DonationCategoryX::name(record.category)},
                            {"purpose", record.purpose},
                            {"schoolId", optionalText(record.schoolId)},
                            {"campaignId", optionalText(record.campaignId)},
                            {"status", QStringLiteral("success")}};
  // Not caught: a throw here fails the task before anything below is saved or logged.
  const QVariantMap reconciled = co_await m_functions.autoReconcilePayment(request);
  QString receipt = reconciled.value(QStringLiteral("receiptNumber")).toString();
  QString donationId;
  // The server counts as having recorded the donation only when it returns a receipt number and no
  // demo flag. A demo answer with receipt "R1" therefore takes the other branch, where "R1" is
  // replaced by a generated number.
  const bool serverRecorded = !receipt.isEmpty() && reconciled.value(QStringLiteral("demo")) != QVariant(true);
  if (serverRecorded) {
    // Saving here as well would record the same donation twice, so only the id is taken over.
    donationId = reconciled.value(QStringLiteral("donationId")).toString();
  } else {
    receipt = DonationFirestoreService::generateReceiptNumber();
    // A fresh record takes just the fields named below, so others set on the caller's record do
    // not reach the store. Status, receipt number and the order and payment ids are set from this
    // call and not from `record`.
    DonationRecord local;
    local.ngoId = record.ngoId;
    local.schoolId = record.schoolId;
    local.campaignId = record.campaignId;
    local.donorName = record.donorName;
    local.donorEmail = record.donorEmail;
    local.donorMobile = record.donorMobile;
    local.city = record.city;
    local.state = record.state;
    local.amount = record.amount;
    local.category = record.category;
    local.purpose = record.purpose;
    local.paymentMethod = record.paymentMethod;
    local.showPublicly = record.showPublicly;
    local.status = DonationStatus::completed;
    local.receiptNumber = receipt;
    local.razorpayPaymentId = paymentId;
    local.razorpayOrderId = orderId;
    local.isCsr = false;
    local.impactMessage = impact;
    local.donatedAt = kit::LocalDateTime::now();
    donationId = co_await m_donations.saveDonation(local);
  }

  // The audit entry needs an actor: the fixed id "donor" with the name given for the donation.
  AppUser donor;
  donor.uid = kDonorActorId;
  donor.name = record.donorName;
  // No school or NGO: the entry is the super administrators' to see.
  donor.schoolIdDefaulted = true;
  const QVariantMap metadata{{"amount", record.amount}, {"receipt", receipt}, {"autoReconciled", true}};
  // Has to follow the recording, since the entry refers to the donation id that either branch
  // above sets.
  co_await m_audit.log(QStringLiteral("donation_completed"), donor, donationId, QStringLiteral("donation"), metadata);

  try {
    const QString thanks = thankYouText(record.donorName);
    co_await m_functions.deliverDonationDocuments(receipt, record.donorEmail, record.donorMobile, thanks, impact);
  } catch (...) {
    // The donor has the documents on the page; a delivery that did not go out does not undo the donation.
  }
  co_return PaymentVerifyResult{true, donationId, receipt,
                                QStringLiteral("Thank you for your donation! Certificate ") + receipt +
                                    QStringLiteral(" generated.")};
}
