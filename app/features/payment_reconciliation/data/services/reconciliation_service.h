#pragma once

#include "kit/provider.h"
#include "kit/stream.h"

#include "cloud/value.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace cloud {
class Firestore;
class QuerySnapshot;
}  // namespace cloud
class CloudFunctionsService;

// One webhook call of a payment gateway, as the server received it ("payment_webhook_events").
struct WebhookEvent {
  QString id;
  QString gateway;
  QString eventType;
  bool signatureVerified = false;
  std::optional<QDateTime> processedAt;
  bool operator==(const WebhookEvent&) const = default;
  // Missing keys take their defaults; a value of another type throws std::invalid_argument.
  static WebhookEvent fromFirestore(const QString& id, const cloud::Map& data);
};

// One payment the server reconciled against its gateway ("payment_reconciliation_logs").
struct ReconciliationLog {
  QString id;
  QString paymentType;
  std::optional<QString> receiptNumber;
  qint64 amountPaise = 0;  // any stored number, to the paisa
  QString gateway;
  QString status;
  std::optional<QDateTime> createdAt;
  bool operator==(const ReconciliationLog&) const = default;
  static ReconciliationLog fromFirestore(const QString& id, const cloud::Map& data);
};

// A live list of one of the feeds, or why it could not be read.
template <class T>
struct ReconciliationFeed {
  QList<T> items;
  std::optional<QString> error;
};

// The client side of the server's payment reconciliation: whether a donation receipt or certificate is
// genuine, and the two feeds the server keeps (read only here).
class ReconciliationService {
 public:
  static inline const QString kNgoId = QStringLiteral("ngo_001");

  ReconciliationService(cloud::Firestore& db, CloudFunctionsService& functions) : m_db(db), m_functions(functions) {}

  // The server's answer; a server out of reach answers {"valid": false, "message": "Verification
  // unavailable"}. Both texts are sent trimmed, empty ones too: the server decides what they name.
  QCoro::Task<QVariantMap> verifyCertificate(QString qrPayload, QString receiptNumber);
  // The 50 newest events by "processedAt", newest first.
  kit::BroadcastStream<ReconciliationFeed<WebhookEvent>> watchWebhookEvents() const;
  // The NGO's 100 newest log entries by "createdAt", newest first.
  kit::BroadcastStream<ReconciliationFeed<ReconciliationLog>> watchReconciliationLogs() const;

 private:
  cloud::Firestore& m_db;
  CloudFunctionsService& m_functions;
};

extern const kit::Provider<ReconciliationService> reconciliationServiceProvider;
