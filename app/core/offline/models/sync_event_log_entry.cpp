/*
 * Writes sync log events out as column maps and translates the event type to and from its stored
 * code. The table below serves both directions, and a code it does not hold reads back as failure.
 */
#include "core/offline/models/sync_event_log_entry.h"

#include "core/offline/models/stored_code.h"

#include <QStringList>

namespace {

// The texts are what stored rows hold; renaming one makes earlier rows with the old text decode as
// failure.
constexpr std::array<stored_code::Table<SyncEventType>, 6> kSyncEventTypeCodes{{
    {SyncEventType::start, "start"},
    {SyncEventType::success, "success"},
    {SyncEventType::retry, "retry"},
    {SyncEventType::conflict, "conflict"},
    {SyncEventType::cancel, "cancel"},
    {SyncEventType::failure, "failure"},
}};

// An empty optional becomes an invalid QVariant, so the key stays in the map without a value
// instead of being left out.
template <class T>
QVariant eventValueOrNull(const std::optional<T>& v) {
  return v ? QVariant::fromValue(*v) : QVariant();
}

}  // namespace

QString syncCode(SyncEventType type) {
  return stored_code::encode(kSyncEventTypeCodes, type);
}

SyncEventType syncEventTypeFromCode(const QVariant& code) {
  return stored_code::decode(kSyncEventTypeCodes, code, SyncEventType::failure);
}

const QStringList& SyncEventLogEntry::columns() {
  static const QStringList names{QStringLiteral("id"),          QStringLiteral("school_id"),
                                 QStringLiteral("entity_type"), QStringLiteral("entity_id"),
                                 QStringLiteral("event_type"),  QStringLiteral("message"),
                                 QStringLiteral("duration_ms"), QStringLiteral("created_at")};
  return names;
}

// The keys must match columns() name for name; a column added to one has to be added to the other.
QVariantMap SyncEventLogEntry::toMap() const {
  return {
      {QStringLiteral("id"), id},
      {QStringLiteral("school_id"), schoolId},
      {QStringLiteral("entity_type"), eventValueOrNull(entityType)},
      {QStringLiteral("entity_id"), eventValueOrNull(entityId)},
      {QStringLiteral("event_type"), syncCode(eventType)},
      {QStringLiteral("message"), eventValueOrNull(message)},
      {QStringLiteral("duration_ms"), eventValueOrNull(durationMs)},
      {QStringLiteral("created_at"), createdAt.toIso8601()},
  };
}
