#pragma once

#include "core/offline/models/sync_record_status.h"
#include "kit/date_time.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace kit::sql {
class HeldConnection;
class Statement;
}

// One row of sync_queue: a record written while the cloud could not be reached, waiting to be sent.
struct SyncQueueEntry {
  QString id;  // a UUID version 4 made at enqueue
  QString schoolId;
  SyncEntityType entityType = SyncEntityType::student;
  QString entityId;  // the record's own id
  SyncOperation operation = SyncOperation::update;
  QString payloadJson;  // the protected payload text, never plain JSON when written by this program
  SyncRecordStatus status = SyncRecordStatus::pending;
  int retryCount = 0;  // failed attempts so far
  std::optional<QString> lastError;
  kit::LocalDateTime createdAt;  // enqueue time
  std::optional<kit::LocalDateTime> syncedAt;
  std::optional<kit::LocalDateTime> nextRetryAt;  // earliest time of the next attempt
  SyncPriority priority = SyncPriority::normal;
  std::optional<QString> checksum;  // SHA-256 of the plain payload JSON, 64 lower-case hex digits
  std::optional<kit::LocalDateTime> archivedAt;

  bool operator==(const SyncQueueEntry&) const = default;

  // The fifteen columns, in table order.
  static const QStringList& columns();
  // Codes for the enumerations, the priority's number, ISO-8601 local text for times, null for
  // absent values.
  QVariantMap toMap() const;
  // Throws std::invalid_argument naming the column when a required one (id, school_id, entity_type,
  // entity_id, operation, payload_json, created_at) is missing or created_at is not an ISO-8601 time
  // as this program writes it. The other times read leniently: unreadable text reads as absent.
  static SyncQueueEntry fromMap(const QVariantMap& row);
  // The same of the fifteen values in column order (a missing value reads as absent).
  static SyncQueueEntry fromValues(const QVariantList& values);
  // The same of the statement's current row, read under its connection's held lock, whose columns from
  // `first` on are the fifteen in order, or the fourteen without payload_json when it was not selected
  // (the payload then reads as empty). Texts the same as `previous`'s (the row read before) share its
  // strings.
  static SyncQueueEntry fromStatement(const kit::sql::Statement& row, const kit::sql::HeldConnection& held,
                                      int first, bool payloadSelected, const SyncQueueEntry* previous = nullptr);
};
