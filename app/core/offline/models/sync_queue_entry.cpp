#include "core/offline/models/sync_queue_entry.h"

#include <functional>
#include <stdexcept>

namespace {

bool absentValue(const QVariant& v) {
  return !v.isValid() || v.isNull();
}

QVariant queueTextOrNull(const std::optional<QString>& v) {
  return v ? QVariant(*v) : QVariant();
}

QVariant queueTimeOrNull(const std::optional<kit::LocalDateTime>& v) {
  return v ? QVariant(v->toIso8601()) : QVariant();
}

// A row's column by its place in `columns()` and its name: rows come as maps and as value lists.
using ColumnValue = std::function<QVariant(int place, const char* name)>;

QVariant requiredColumn(const ColumnValue& row, int place, const char* column) {
  const QVariant v = row(place, column);
  if (absentValue(v)) throw std::invalid_argument(std::string("missing ") + column);
  return v;
}

std::optional<QString> readQueueText(const ColumnValue& row, int place, const char* column) {
  const QVariant v = row(place, column);
  if (absentValue(v)) return std::nullopt;
  return v.toString();
}

std::optional<kit::LocalDateTime> readQueueTime(const ColumnValue& row, int place, const char* column) {
  const QVariant v = row(place, column);
  if (absentValue(v)) return std::nullopt;
  return kit::LocalDateTime::parseLenient(v.toString());
}

SyncQueueEntry queueEntryOf(const ColumnValue& row) {
  SyncQueueEntry e;
  e.id = requiredColumn(row, 0, "id").toString();
  e.schoolId = requiredColumn(row, 1, "school_id").toString();
  e.entityType = syncEntityTypeFromCode(requiredColumn(row, 2, "entity_type"));
  e.entityId = requiredColumn(row, 3, "entity_id").toString();
  e.operation = syncOperationFromCode(requiredColumn(row, 4, "operation"));
  e.payloadJson = requiredColumn(row, 5, "payload_json").toString();
  const QString created = requiredColumn(row, 9, "created_at").toString();
  const std::optional<kit::LocalDateTime> createdAt = kit::LocalDateTime::parseStrict(created);
  if (!createdAt)
    throw std::invalid_argument("created_at is not a date-time: \"" + created.toStdString() + "\"");
  e.createdAt = *createdAt;
  e.status = syncRecordStatusFromCode(row(6, "status"));
  const QVariant retries = row(7, "retry_count");
  e.retryCount = absentValue(retries) ? 0 : retries.toInt();
  e.lastError = readQueueText(row, 8, "last_error");
  e.syncedAt = readQueueTime(row, 10, "synced_at");
  e.nextRetryAt = readQueueTime(row, 11, "next_retry_at");
  e.priority = syncPriorityFromNumber(row(12, "priority"));
  e.checksum = readQueueText(row, 13, "checksum");
  e.archivedAt = readQueueTime(row, 14, "archived_at");
  return e;
}

}  // namespace

const QStringList& SyncQueueEntry::columns() {
  static const QStringList names{
      QStringLiteral("id"),         QStringLiteral("school_id"),   QStringLiteral("entity_type"),
      QStringLiteral("entity_id"),  QStringLiteral("operation"),   QStringLiteral("payload_json"),
      QStringLiteral("status"),     QStringLiteral("retry_count"), QStringLiteral("last_error"),
      QStringLiteral("created_at"), QStringLiteral("synced_at"),   QStringLiteral("next_retry_at"),
      QStringLiteral("priority"),   QStringLiteral("checksum"),    QStringLiteral("archived_at")};
  return names;
}

QVariantMap SyncQueueEntry::toMap() const {
  return {
      {QStringLiteral("id"), id},
      {QStringLiteral("school_id"), schoolId},
      {QStringLiteral("entity_type"), syncCode(entityType)},
      {QStringLiteral("entity_id"), entityId},
      {QStringLiteral("operation"), syncCode(operation)},
      {QStringLiteral("payload_json"), payloadJson},
      {QStringLiteral("status"), syncCode(status)},
      {QStringLiteral("retry_count"), retryCount},
      {QStringLiteral("last_error"), queueTextOrNull(lastError)},
      {QStringLiteral("created_at"), createdAt.toIso8601()},
      {QStringLiteral("synced_at"), queueTimeOrNull(syncedAt)},
      {QStringLiteral("next_retry_at"), queueTimeOrNull(nextRetryAt)},
      {QStringLiteral("priority"), syncNumber(priority)},
      {QStringLiteral("checksum"), queueTextOrNull(checksum)},
      {QStringLiteral("archived_at"), queueTimeOrNull(archivedAt)},
  };
}

SyncQueueEntry SyncQueueEntry::fromMap(const QVariantMap& row) {
  return queueEntryOf([&row](int, const char* name) { return row.value(QLatin1String(name)); });
}

SyncQueueEntry SyncQueueEntry::fromValues(const QVariantList& values) {
  return queueEntryOf([&values](int place, const char*) { return values.value(place); });
}
