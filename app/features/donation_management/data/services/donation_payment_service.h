#pragma once

#include "core/donations/donation_enums.h"
#include "core/donations/donation_record.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class AuditLogService;
class CloudFunctionsService;
class DonationFirestoreService;

// The order the server issued for a donation.
struct PaymentOrderResult {
  QString orderId;
  bool demo = false;  // the server said it runs in demo mode
};

struct PaymentVerifyResult {
  bool success = false;
  std::optional<QString> donationId;
  std::optional<QString> receiptNumber;
  QString message;

  static PaymentVerifyResult verificationFailed();
  static PaymentVerifyResult gatewayError();
};

// Turns a donor's form into a recorded donation: the server issues the order and verifies the payment
// (an order id the server issued with "demo_" is completed without verification), reconciles it, and
// records it itself unless it answers as a demo; the donation is recorded here only then. The audit
// entry names the donor (id "donor") as actor, and the server is asked to deliver the documents.
class DonationPaymentService {
 public:
  DonationPaymentService(DonationFirestoreService& donations, CloudFunctionsService& functions,
                         AuditLogService& audit)
      : m_donations(donations), m_functions(functions), m_audit(audit) {}

  // Fails with the call's error, or when the answer carries no order id; nothing is recorded then.
  QCoro::Task<PaymentOrderResult> createOrder(std::optional<QString> campaignId, DonationCategory category,
                                              PaymentMethod method, std::optional<QString> schoolId,
                                              double amount);
  // The record's id, receipt number and QR text are ignored. Fails only when the local record fails.
  QCoro::Task<PaymentVerifyResult> completeDonation(DonationRecord record, QString orderId,
                                                    std::optional<QString> paymentId);

  static bool isDemoOrder(const QString& orderId) { return orderId.startsWith(QLatin1String("demo_")); }
  static QString thankYouText(const QString& donorName);

 private:
  DonationFirestoreService& m_donations;
  CloudFunctionsService& m_functions;
  AuditLogService& m_audit;
};

extern const kit::Provider<DonationPaymentService> donationPaymentServiceProvider;
