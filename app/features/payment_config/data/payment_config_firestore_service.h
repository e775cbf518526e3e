#pragma once

#include "core/auth/domain/app_user.h"
#include "features/payment_config/data/payment_config_models.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

class AuditLogService;
class CloudFunctionsService;
class FirebaseStorageService;

namespace cloud {
class Firestore;
}

// One delivery of a live list, or the listener's error (then the list is empty).
template <class Record>
struct PaymentFeed {
  QList<Record> items;
  std::optional<QString> error;
};

// A write the signed-in user may not make; nothing was written. The text is for the screen.
class PaymentAccessDenied : public std::runtime_error {
 public:
  explicit PaymentAccessDenied(const QString& message)
      : std::runtime_error(message.toStdString()), m_message(message) {}
  const QString& message() const { return m_message; }

 private:
  QString m_message;
};

// A school's or an NGO's payment accounts, QR codes, gateways and transactions. Changes of configuration
// need a signed-in super administrator, the NGO administrator of the tenant (or of the school's NGO) or
// the principal of the tenant school, and are audited with that user as actor; a transaction is
// submitted by its payer. Cloud errors reach the caller.
class PaymentConfigFirestoreService {
 public:
  using SignedIn = std::function<std::optional<AppUser>()>;

  PaymentConfigFirestoreService(cloud::Firestore& db, AuditLogService& audit, FirebaseStorageService& storage,
                                CloudFunctionsService& functions, SignedIn signedIn)
      : m_db(db), m_audit(audit), m_storage(storage), m_functions(functions), m_signedIn(std::move(signedIn)) {}

  // The primary account first.
  kit::BroadcastStream<PaymentFeed<PaymentAccount>> watchAccounts(PaymentTenantType type,
                                                                  const QString& tenantId) const;
  // Merged over the stored document ("createdAt" added when new); a primary account leaves every other
  // account of the tenant not primary. Gives the document id.
  QCoro::Task<QString> saveAccount(PaymentAccount account);
  QCoro::Task<> deleteAccount(PaymentTenantType type, QString tenantId, QString accountId);

  // By the stored purpose name.
  kit::BroadcastStream<PaymentFeed<PaymentQrCode>> watchQrCodes(PaymentTenantType type, const QString& tenantId) const;
  QCoro::Task<QString> saveQrCode(PaymentQrCode qr);
  // Through the storage policy (its refusal keeps its reason); gives the download address.
  QCoro::Task<QString> uploadQrImage(QByteArray bytes, QString qrId, QString tenantId, PaymentTenantType type);

  kit::BroadcastStream<PaymentFeed<GatewayConfig>> watchGateways(PaymentTenantType type,
                                                                 const QString& tenantId) const;
  // The document is named by the provider unless the record has an id. A non-empty secret goes to the
  // server first (and only there); an empty one keeps the stored secret.
  QCoro::Task<QString> saveGateway(GatewayConfig gateway);

  // Replaces a new document; without a receipt number the transaction gets a free one. The payer is
  // the signed-in user.
  QCoro::Task<QString> createTransaction(PaymentTransaction transaction);
  // Merged into the document of its id; a decision, so for administrators only.
  QCoro::Task<> updateTransaction(PaymentTransaction transaction);
  // The stored transaction, or none.
  QCoro::Task<std::optional<PaymentTransaction>> fetchTransaction(PaymentTenantType type, QString tenantId,
                                                                  QString transactionId);
  // Newest first. With `payerUid` only that payer's (a query the payer may make), with `status` only those.
  kit::BroadcastStream<PaymentFeed<PaymentTransaction>> watchTransactions(
      PaymentTenantType type, const QString& tenantId, std::optional<QString> payerUid = std::nullopt,
      std::optional<PaymentVerificationStatus> status = std::nullopt) const;

  // "RCP-" and the clock's milliseconds modulo 10,000,000, stepped on past every number the tenant's
  // transactions (and a school's fee payments) hold; with `keep`, that number unless another record
  // than `except` holds it. Reads what the caller may read: a payer only their own transactions.
  QCoro::Task<QString> freeReceiptNumber(PaymentTenantType type, QString tenantId, std::optional<QString> keep = {},
                                         QString except = {});

  // The signed-in user's id (PaymentAccessDenied when nobody is signed in).
  QString signedInUid() const;
  // The signed-in user when they may change the tenant's payment settings and decide its payments.
  QCoro::Task<AppUser> requireManager(PaymentTenantType type, QString tenantId);

 private:
  AppUser _signedIn() const;

  cloud::Firestore& m_db;
  AuditLogService& m_audit;
  FirebaseStorageService& m_storage;
  CloudFunctionsService& m_functions;
  SignedIn m_signedIn;
};

extern const kit::Provider<PaymentConfigFirestoreService> paymentConfigFirestoreServiceProvider;
