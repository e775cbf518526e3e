/*
 * Connects the payment reconciliation pages to the cloud: it asks a server function whether a
 * receipt is genuine and turns two Firestore collections into live, typed lists. Each watch method
 * supplies only its query; the shared watchFeed() hands it to the live list helper and converts
 * the documents through the record type's fromFirestore().
 */
#include "features/payment_reconciliation/data/services/reconciliation_service.h"

#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/document_reader.h"
#include "core/cloud/live_list.h"
#include "core/functions/cloud_functions_service.h"
#include "kit/money.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"

// The service keeps references to the database and the functions service, so both have to outlive
// it.
const kit::Provider<ReconciliationService> reconciliationServiceProvider{
    "reconciliationServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<ReconciliationService>(ref.read(cloudAppProvider).firestore(),
                                                     ref.read(cloudFunctionsServiceProvider));
    }};

namespace {

// Works for a record type that has a static fromFirestore(id, data). Items are appended in
// snapshot order, so the query alone decides how the list is sorted.
template <class T>
kit::BroadcastStream<ReconciliationFeed<T>> watchFeed(const std::function<cloud::Query()>& makeQuery) {
  return watchLiveList<ReconciliationFeed<T>>(
      makeQuery, [](const cloud::QuerySnapshot& snap, ReconciliationFeed<T>& feed) {
        for (const cloud::DocumentSnapshot& doc : snap.docs()) feed.items << T::fromFirestore(doc.id(), doc.data());
      });
}

}  // namespace

WebhookEvent WebhookEvent::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  WebhookEvent e;
  e.id = id;
  e.gateway = read.text(QStringLiteral("gateway"), QString());
  e.eventType = read.text(QStringLiteral("eventType"), QString());
  // An event without this key counts as unverified.
  e.signatureVerified = read.boolean(QStringLiteral("signatureVerified")).value_or(false);
  e.processedAt = read.dateTime(QStringLiteral("processedAt"));
  return e;
}

ReconciliationLog ReconciliationLog::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  ReconciliationLog log;
  log.id = id;
  log.paymentType = read.text(QStringLiteral("paymentType"), QString());
  // Read without a default, so a missing receipt number stays unset instead of becoming an empty
  // text.
  log.receiptNumber = read.text(QStringLiteral("receiptNumber"));
  // The stored amount is in rupees: 12.5 becomes 1250 paise, and a missing one 0.
  log.amountPaise = kit::paiseOf(read.number(QStringLiteral("amount")).value_or(0));
  log.gateway = read.text(QStringLiteral("gateway"), QString());
  log.status = read.text(QStringLiteral("status"), QString());
  log.createdAt = read.dateTime(QStringLiteral("createdAt"));
  return log;
}

QCoro::Task<QVariantMap> ReconciliationService::verifyCertificate(QString qrPayload, QString receiptNumber) {
  const std::optional<QString> receipt = receiptNumber.trimmed();
  const std::optional<QString> payload = qrPayload.trimmed();
  // The functions service takes the receipt first, while this method takes the payload first. Both
  // are texts, so a swap would still compile.
  co_return co_await m_functions.verifyCertificate(receipt, payload);
}

kit::BroadcastStream<ReconciliationFeed<WebhookEvent>> ReconciliationService::watchWebhookEvents() const {
  return watchFeed<WebhookEvent>([this] {
    return m_db.collection(QStringLiteral("payment_webhook_events")).orderBy("processedAt", true).limit(50);
  });
}

kit::BroadcastStream<ReconciliationFeed<ReconciliationLog>> ReconciliationService::watchReconciliationLogs() const {
  return watchFeed<ReconciliationLog>([this] {
    // Firestore needs a composite index for this filter on one field with an order on another, and
    // it leaves out documents that have no "createdAt".
    return m_db.collection(QStringLiteral("payment_reconciliation_logs"))
        .whereEqualTo("ngoId", kNgoId)
        .orderBy("createdAt", true)
        .limit(100);
  });
}
