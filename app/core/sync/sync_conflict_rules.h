#pragma once

#include "core/offline/models/sync_record_status.h"
#include "kit/json.h"

#include <QString>

#include <optional>
#include <stdexcept>

// What a conflict rule decided.
struct ConflictOutcome {
  std::optional<kit::OrderedMap> winner;  // the map to write; none when approval is needed
  bool needsApproval = false;
  QString reason;  // names the rule that decided (logged)

  bool operator==(const ConflictOutcome&) const = default;
};

// An "amount" or "score" that is there but is not a number.
class ConflictTypeError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The rules of each kind of record, before the general rule: attendance prefers a principal's
// correction and a human entry over an automatic one, homework merges field by field, a timetable
// prefers the approved version, a fee is never merged when the amounts differ, a quiz keeps the
// higher score. Flags count only when they are the boolean true; numbers compare as reals.
class SyncConflictRules {
 public:
  // Throws ConflictTypeError for an "amount" (fee) or "score" (quiz) that is present, not null and
  // not a number.
  static ConflictOutcome resolve(SyncEntityType type, const kit::OrderedMap& local, bool emergencyMode,
                                 const kit::OrderedMap& remote);
};
