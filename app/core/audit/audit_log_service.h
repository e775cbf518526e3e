#pragma once

#include "core/auth/domain/app_user.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

namespace cloud {
class Firestore;
class DocumentSnapshot;
}  // namespace cloud

struct AuditEntry {
  QString actorName;
  QString action;
  QString entityType;
  QString entityId;
  std::optional<QDateTime> createdAt;  // none until the server has set the time

  static AuditEntry fromDocument(
      const cloud::DocumentSnapshot& doc);  // throws std::runtime_error on bad types
};

struct ExtendedAuditEntry {
  QString actorName;
  QString action;
  QString entityType;
  std::optional<QString> deviceInfo;
  std::optional<QString> ipAddress;
  std::optional<QDateTime> createdAt;

  static ExtendedAuditEntry fromDocument(const cloud::DocumentSnapshot& doc);
};

// One event of an audit stream: the current list, or the error of the query.
template <class Entry>
struct AuditFeed {
  std::vector<Entry> entries;
  std::optional<QString> error;
};

// The one writer and reader of "audit_logs". Writing never disturbs the audited operation.
class AuditLogService {
 public:
  explicit AuditLogService(cloud::Firestore& db) : m_db(db) {}

  // Completes after the write was attempted; every failure is swallowed. The record carries the
  // actor's stored school ("schoolId", never the stand-in of a profile without one) and NGO
  // ("ngoId") when known: that is how a school's or an NGO's administrators find their records.
  QCoro::Task<> log(QString action, AppUser actor, QString entityId, QString entityType,
                    std::optional<QVariantMap> metadata = std::nullopt);
  QCoro::Task<> logExtended(QString action, AppUser actor, QString entityId, QString entityType,
                            std::optional<QVariantMap> metadata = std::nullopt);

  // The newest `limit` records of everyone, newest first; a new list on every change while listened to.
  kit::BroadcastStream<AuditFeed<AuditEntry>> watchRecent(int limit);
  // The newest `limit` records `viewer` may read: a super administrator all of them, a principal or
  // teacher administrator those of their stored school, an NGO administrator those of their NGO;
  // anyone else (and a school or NGO administrator placed nowhere) none. Records written without a
  // school or NGO are therefore a super administrator's alone.
  kit::BroadcastStream<AuditFeed<AuditEntry>> watchRecentFor(AppUser viewer, int limit);
  static constexpr int kExtendedLimit = 200;
  // The newest 200 records in the long form.
  kit::BroadcastStream<AuditFeed<ExtendedAuditEntry>> watchExtended();
  // The newest 200 records in the long form that `viewer` may read, by the rule of watchRecentFor.
  kit::BroadcastStream<AuditFeed<ExtendedAuditEntry>> watchExtendedFor(AppUser viewer);

 private:
  cloud::Firestore& m_db;
};

extern const kit::Provider<AuditLogService> auditLogServiceProvider;
