/*
 * Writes audit records to Firestore and streams them back, newest first. Both log methods end in
 * one add whose failure is swallowed; the watch methods share one template that turns each
 * snapshot into a feed of entries or an error text. For the viewer versions, scopeOf first picks
 * the filter from the role, using the same schoolId and ngoId keys that logExtended writes, so a
 * change to one side must be made on the other.
 */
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
kit::BroadcastStream<AuditFeed<Entry>> watch(cloud::Firestore& db, int limit,
                                             std::optional<std::pair<QString, QString>> only = std::nullopt) {
  kit::BroadcastStream<AuditFeed<Entry>> stream;
  // Shared by both hooks, so the second removes the listener the first one set, even after this
  // function has returned. `db` is captured by reference and must outlive the stream.
  auto registration = std::make_shared<cloud::ListenerRegistration>();
  auto publish = stream.sink();
  stream.setHooks(
      [&db, limit, only, registration, publish]() {
        cloud::Query query = db.collection("audit_logs");
        // An equality filter with an order on another field needs a composite index in Firestore,
        // here one for each filter key with createdAt. Records without createdAt are left out by
        // the ordering.
        if (only) query = query.whereEqualTo(only->first, only->second);
        *registration = query.orderBy("createdAt", /*descending=*/true)
                            .limit(limit)
                            .snapshots(
                                [publish](const cloud::QuerySnapshot& snap) {
                                  AuditFeed<Entry> feed;
                                  try {
                                    for (const auto& doc : snap.docs())
                                      feed.entries.push_back(Entry::fromDocument(doc));
                                  } catch (const std::exception& e) {
                                    // One unreadable record empties the feed: if the third of
                                    // fifty throws, the two already read are dropped, so a feed
                                    // with an error holds no entries.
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
  // An absent or null value passes; any other kind than a map is refused, although the entry does
  // not keep it, and watch turns the throw into an error feed.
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

QCoro::Task<> AuditLogService::log(QString action, AppUser actor, QString entityId, QString entityType,
                                   std::optional<QVariantMap> metadata) {
  co_await logExtended(action, std::move(actor), entityId, entityType, std::move(metadata));
}

// The task ends normally even when nothing was written, so a caller that awaits it cannot tell.
QCoro::Task<> AuditLogService::logExtended(QString action, AppUser actor, QString entityId,
                                           QString entityType, std::optional<QVariantMap> metadata) {
  try {
    cloud::Map record{{"actorUid", actor.uid}, {"actorName", actor.name}};
    // Left out altogether when the actor has none, so such a record matches no filter by school;
    // the same holds for ngoId below.
    if (const std::optional<QString> school = actor.storedSchoolId()) record.insert("schoolId", *school);
    // Trimmed only for the test: the id is stored as it stands, and scopeOf filters by the
    // untrimmed text too, so the two compare equal.
    if (actor.ngoId && !actor.ngoId->trimmed().isEmpty()) record.insert("ngoId", *actor.ngoId);
    const cloud::Map rest{
        {"action", action},
        {"entityType", entityType},
        {"entityId", entityId},
        {"deviceInfo", nullptr},
        {"ipAddress", nullptr},
        {"metadata", metadata ? cloud::Value(cloud::Map::fromVariantMap(*metadata)) : cloud::Value()},
        {"softDeleted", false},
        {"createdAt", cloud::FieldValue::serverTimestamp()}};
    for (const auto& [key, value] : rest) record.insert(key, value);
    co_await m_db.collection("audit_logs").add(record);
  } catch (...) {
    // An audit entry that cannot be written must never fail the change it records.
  }
}

kit::BroadcastStream<AuditFeed<AuditEntry>> AuditLogService::watchRecent(int limit) {
  return watch<AuditEntry>(m_db, limit);
}

namespace {

// What `viewer` may read of the log: everything (nullopt inside), the records of one key's value, or
// nothing at all (nullopt outside).
std::optional<std::optional<std::pair<QString, QString>>> scopeOf(const AppUser& viewer) {
  switch (viewer.role) {
    // An outer value with nothing inside means no filter; a bare nullopt here would deny this role
    // everything.
    case UserRole::superAdmin: return std::optional<std::pair<QString, QString>>{};
    case UserRole::principal:
    case UserRole::teacherAdmin:
      if (const std::optional<QString> school = viewer.storedSchoolId())
        return std::optional<std::pair<QString, QString>>{{QStringLiteral("schoolId"), *school}};
      return std::nullopt;
    case UserRole::ngoAdmin:
      if (viewer.ngoId && !viewer.ngoId->trimmed().isEmpty())
        return std::optional<std::pair<QString, QString>>{{QStringLiteral("ngoId"), *viewer.ngoId}};
      return std::nullopt;
    // A role not named above reads nothing, and so does a new one until it gets a case.
    default: return std::nullopt;
  }
}

template <class Entry>
kit::BroadcastStream<AuditFeed<Entry>> watchFor(cloud::Firestore& db, const AppUser& viewer, int limit) {
  const auto scope = scopeOf(viewer);
  if (!scope) {
    // Nothing this viewer may read: one empty list, as a query with no match would give.
    kit::BroadcastStream<AuditFeed<Entry>> none;
    auto publish = none.sink();
    none.setHooks([publish]() { publish(AuditFeed<Entry>{}); }, [] {});
    return none;
  }
  return watch<Entry>(db, limit, *scope);
}

}  // namespace

kit::BroadcastStream<AuditFeed<AuditEntry>> AuditLogService::watchRecentFor(AppUser viewer, int limit) {
  return watchFor<AuditEntry>(m_db, viewer, limit);
}

// Like watchRecent, applies no viewer filter: records of different schools come through together.
kit::BroadcastStream<AuditFeed<ExtendedAuditEntry>> AuditLogService::watchExtended() {
  return watch<ExtendedAuditEntry>(m_db, kExtendedLimit);
}

kit::BroadcastStream<AuditFeed<ExtendedAuditEntry>> AuditLogService::watchExtendedFor(AppUser viewer) {
  return watchFor<ExtendedAuditEntry>(m_db, viewer, kExtendedLimit);
}
