#pragma once

#include "kit/date_time.h"
#include "kit/json.h"

#include <QVariant>

#include <optional>

// The general rule between a queued record (local) and the cloud document it would overwrite (remote):
// the later "updatedAt" wins. A side's time is a date-time value or text that reads as ISO-8601;
// anything else, a cloud server timestamp included, is no time.
class ConflictResolver {
 public:
  // A local side without a time loses; a remote side without one loses next; equal times go to the
  // local side only in emergency mode. Answers one of the two maps, unchanged.
  static kit::OrderedMap resolve(const kit::OrderedMap& local, bool emergencyMode,
                                 const kit::OrderedMap& remote);

  static std::optional<kit::LocalDateTime> updateTimeOf(const kit::OrderedMap& side);
};
