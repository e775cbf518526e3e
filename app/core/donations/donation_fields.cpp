/*
 * Moves times between local time and cloud timestamps as microseconds since the epoch, so that the
 * stored value carries no local offset.
 */
#include "core/donations/donation_fields.h"

namespace donation_fields {

kit::LocalDateTime timeOrNow(const DocumentReader& read, const QString& key) {
  const std::optional<cloud::Timestamp> at = read.timestamp(key);
  return at ? kit::LocalDateTime::fromMicrosSinceEpoch(at->micros) : kit::LocalDateTime::now();
}

cloud::Value timestampOf(const kit::LocalDateTime& at) {
  return cloud::Timestamp::fromMicros(at.toUtcMicros());
}

}  // namespace donation_fields
