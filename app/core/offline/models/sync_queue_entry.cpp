#include "core/offline/models/sync_queue_entry.h"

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

QVariant requiredColumn(const QVariantMap& row, const char* column) {
  const QVariant v = row.value(QLatin1String(column));
  if (absentValue(v)) throw std::invalid_argument(std::string("missing ") + column);
  return v;
}

std::optional<QString> readQueueText(const QVariantMap& row, const char* column) {
  const QVariant v = row.value(QLatin1String(column));
  if (absentValue(v)) return std::nullopt;
  return v.toString();
}

std::optional<kit::LocalDateTime> readQueueTime(const QVariantMap& row, const char* column) {
  const QVariant v = row.value(QLatin1String(column));
  if (absentValue(v)) return std::nullopt;
  return kit::LocalDateTime::parseLenient(v.toString());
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
  SyncQueueEntry e;
  e.id = requiredColumn(row, "id").toString();
  e.schoolId = requiredColumn(row, "school_id").toString();
  e.entityType = syncEntityTypeFromCode(requiredColumn(row, "entity_type"));
  e.entityId = requiredColumn(row, "entity_id").toString();
  e.operation = syncOperationFromCode(requiredColumn(row, "operation"));
  e.payloadJson = requiredColumn(row, "payload_json").toString();
  const QString created = requiredColumn(row, "created_at").toString();
  const std::optional<kit::LocalDateTime> createdAt = kit::LocalDateTime::parseStrict(created);
  if (!createdAt)
    throw std::invalid_argument("created_at is not a date-time: \"" + created.toStdString() + "\"");
  e.createdAt = *createdAt;
  e.status = syncRecordStatusFromCode(row.value(QStringLiteral("status")));
  const QVariant retries = row.value(QStringLiteral("retry_count"));
  e.retryCount = absentValue(retries) ? 0 : retries.toInt();
  e.lastError = readQueueText(row, "last_error");
  e.syncedAt = readQueueTime(row, "synced_at");
  e.nextRetryAt = readQueueTime(row, "next_retry_at");
  e.priority = syncPriorityFromNumber(row.value(QStringLiteral("priority")));
  e.checksum = readQueueText(row, "checksum");
  e.archivedAt = readQueueTime(row, "archived_at");
  return e;
}
