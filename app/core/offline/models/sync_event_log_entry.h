#pragma once

#include "kit/date_time.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// What happened in a step of a sync run. Stored by its code; fallback: failure.
enum class SyncEventType { start, success, retry, conflict, cancel, failure };

QString syncCode(SyncEventType type);
SyncEventType syncEventTypeFromCode(const QVariant& code);

// One row of sync_event_log; rows are never deleted.
struct SyncEventLogEntry {
  QString id;  // a UUID version 4
  QString schoolId;
  std::optional<QString> entityType;  // an entity code, or the name of a step of the sync run
  std::optional<QString> entityId;
  SyncEventType eventType = SyncEventType::failure;
  std::optional<QString> message;
  std::optional<qint64> durationMs;
  kit::LocalDateTime createdAt;

  bool operator==(const SyncEventLogEntry&) const = default;

  // The eight columns, in table order.
  static const QStringList& columns();
  QVariantMap toMap() const;
};
