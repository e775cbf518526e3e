#include "core/audit/audit_log_service.h"

#include "cloud/cloud_app.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/document_reader.h"

#include <stdexcept>

const kit::Provider<AuditLogService> auditLogServiceProvider{
    "auditLogServiceProvider",
    [](kit::Ref& ref) { return std::make_shared<AuditLogService>(ref.read(cloudAppProvider).firestore()); }};

namespace {

template <class Entry>
kit::BroadcastStream<AuditFeed<Entry>> watch(cloud::Firestore& db, int limit) {
  kit::BroadcastStream<AuditFeed<Entry>> stream;
  auto registration = std::make_shared<cloud::ListenerRegistration>();
  auto publish = stream.sink();
  stream.setHooks(
      [&db, limit, registration, publish]() {
        *registration = db.collection("audit_logs")
                            .orderBy("createdAt", /*descending=*/true)
                            .limit(limit)
                            .snapshots(
                                [publish](const cloud::QuerySnapshot& snap) {
                                  AuditFeed<Entry> feed;
                                  try {
                                    for (const auto& doc : snap.docs())
                                      feed.entries.push_back(Entry::fromDocument(doc));
                                  } catch (const std::exception& e) {
                                    feed.entries.clear();
                                    feed.error = QString::fromUtf8(e.what());
                                  }
                                  publish(feed);
                                },
                                [publish](const cloud::CloudException& e) {
                                  publish(AuditFeed<Entry>{{}, e.message()});
                                });
      },
      [registration] { registration->remove(); });
  return stream;
}

}  // namespace

AuditEntry AuditEntry::fromDocument(const cloud::DocumentSnapshot& doc) {
  const cloud::Map& d = doc.data();
  const DocumentReader in(d);
  (void)in.text("actorUid");
  if (const cloud::Value* m = d.find(QStringLiteral("metadata")); m && !m->isNull() && !m->isMap()) {
    throw std::invalid_argument("field \"metadata\" is not a map");
  }
  return AuditEntry{in.text("actorName", {}), in.text("action", {}), in.text("entityType", {}),
                    in.text("entityId", {}), in.dateTime("createdAt")};
}

ExtendedAuditEntry ExtendedAuditEntry::fromDocument(const cloud::DocumentSnapshot& doc) {
  const DocumentReader in(doc.data());
  (void)in.text("actorUid");
  (void)in.text("entityId");
  return ExtendedAuditEntry{in.text("actorName", {}), in.text("action", {}), in.text("entityType", {}),
                            in.text("deviceInfo"),    in.text("ipAddress"),  in.dateTime("createdAt")};
}

QCoro::Task<> AuditLogService::log(QString action, QString actorName, QString actorUid, QString entityId,
                                   QString entityType, std::optional<QVariantMap> metadata) {
  co_await logExtended(action, actorName, actorUid, entityId, entityType, std::move(metadata));
}

QCoro::Task<> AuditLogService::logExtended(QString action, QString actorName, QString actorUid,
                                           QString entityId, QString entityType,
                                           std::optional<QVariantMap> metadata) {
  try {
    cloud::Map record{
        {"actorUid", actorUid},
        {"actorName", actorName},
        {"action", action},
        {"entityType", entityType},
        {"entityId", entityId},
        {"deviceInfo", nullptr},
        {"ipAddress", nullptr},
        {"metadata", metadata ? cloud::Value(cloud::Map::fromVariantMap(*metadata)) : cloud::Value()},
        {"softDeleted", false},
        {"createdAt", cloud::FieldValue::serverTimestamp()}};
    co_await m_db.collection("audit_logs").add(record);
  } catch (...) {
    // An audit entry that cannot be written must never fail the change it records.
  }
}

kit::BroadcastStream<AuditFeed<AuditEntry>> AuditLogService::watchRecent(int limit) {
  return watch<AuditEntry>(m_db, limit);
}

kit::BroadcastStream<AuditFeed<ExtendedAuditEntry>> AuditLogService::watchExtended() {
  return watch<ExtendedAuditEntry>(m_db, 200);
}
