/*
 * Picks one of two versions of a record by comparing their update times. Both times are read by
 * the same rule first, and the mode flag matters only when they are equal.
 */
#include "core/sync/conflict_resolver.h"

#include <QDateTime>

std::optional<kit::LocalDateTime> ConflictResolver::updateTimeOf(const kit::OrderedMap& side) {
  const QVariant value = side.value(QStringLiteral("updatedAt"));
  // By the value's own type: a server timestamp converts to QDateTime and to text, yet is no time here.
  if (value.typeId() == QMetaType::QDateTime) return kit::LocalDateTime::fromQDateTime(value.toDateTime());
  if (value.typeId() == QMetaType::QString) return kit::LocalDateTime::parseLenient(value.toString());
  return std::nullopt;
}

kit::OrderedMap ConflictResolver::resolve(const kit::OrderedMap& local, bool emergencyMode,
                                          const kit::OrderedMap& remote) {
  // The local side is tested first, so when neither side has a time the remote one is returned,
  // even in emergency mode.
  const std::optional<kit::LocalDateTime> localTime = updateTimeOf(local);
  if (!localTime) return remote;
  const std::optional<kit::LocalDateTime> remoteTime = updateTimeOf(remote);
  if (!remoteTime) return local;
  if (*localTime > *remoteTime) return local;
  if (*remoteTime > *localTime) return remote;
  return emergencyMode ? local : remote;
}
