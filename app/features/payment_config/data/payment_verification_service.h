#pragma once

#include "core/school_context/domain/school.h"
#include "features/payment_config/data/payment_config_models.h"
#include "kit/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

class AuditLogService;
class CloudFunctionsService;
class FeesFirestoreService;
class PaymentConfigFirestoreService;

// A decision asked for a payment that is no longer pending; nothing was written.
class PaymentAlreadyDecided : public std::runtime_error {
 public:
  explicit PaymentAlreadyDecided(const QString& message)
      : std::runtime_error(message.toStdString()), m_message(message) {}
  const QString& message() const { return m_message; }

 private:
  QString m_message;
};

// Payments reported by their payers, and the administrators' decisions on them: an approved school fee
// naming a student enters the fee ledger, an approved NGO donation goes to the server's reconciliation.
// The signed-in user is the payer of a submission and the actor of a decision.
class PaymentVerificationService {
 public:
  PaymentVerificationService(PaymentConfigFirestoreService& config, FeesFirestoreService& fees,
                             AuditLogService& audit, CloudFunctionsService& functions)
      : m_config(config), m_fees(fees), m_audit(audit), m_functions(functions) {}

  // A pending school-fee transaction of the signed-in payer, with its receipt number; gives its id.
  QCoro::Task<QString> submitManualPayment(QString schoolId, double amount, PaymentMethodType method,
                                           QString payerName, std::optional<QString> transactionRef);
  // Re-reads the transaction and refuses one that is not pending.
  QCoro::Task<> approve(QString studentName, PaymentTransaction transaction);
  QCoro::Task<> reject(QString reason, PaymentTransaction transaction);

 private:
  QCoro::Task<PaymentTransaction> _pending(const PaymentTransaction& transaction);

  PaymentConfigFirestoreService& m_config;
  FeesFirestoreService& m_fees;
  AuditLogService& m_audit;
  CloudFunctionsService& m_functions;
};

extern const kit::Provider<PaymentVerificationService> paymentVerificationServiceProvider;

// One transaction printed on one A5 page and saved in the documents folder as
// "receipt_<receipt number, or the transaction id>.pdf". Failures of drawing or saving reach the caller.
class PaymentReceiptService {
 public:
  static QCoro::Task<QString> generateFeeReceipt(School school, PaymentTransaction transaction);
  static QCoro::Task<QString> generate(QString tenantName, QString purpose, PaymentTransaction transaction);

  // The PDF bytes (fonts must be loaded; any thread). Title and closing line as given.
  static QByteArray draw(const QString& title, const QString& thanks, const QString& tenantName,
                         const QString& purpose, const PaymentTransaction& transaction);
  static QString fileName(const PaymentTransaction& transaction);
};
