#pragma once

#include "kit/json.h"

#include <QString>

#include <optional>

// The day's attendance figures of the class being taught.
struct AttendanceSnapshotSummary {
  std::optional<QString> className{};
  int presentCount = 0;
  int totalMarked = 0;  // students whose mark is not absent
  bool submitted = false;

  kit::OrderedJson toJson() const;
  // A member of another JSON type throws snapshot_json::SnapshotFormatError.
  static AttendanceSnapshotSummary fromJson(const kit::OrderedJson& json);

  bool operator==(const AttendanceSnapshotSummary&) const = default;
};
