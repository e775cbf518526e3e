#pragma once

#include "kit/json.h"

#include <QString>

#include <optional>

// The last use of the camera. No capture fills it yet; a stored one is read and written back unchanged.
struct CameraSnapshotData {
  std::optional<QString> lastContext{};
  std::optional<QString> lastUsedIso{};  // local ISO-8601 time

  kit::OrderedJson toJson() const;
  // A member of another JSON type throws snapshot_json::SnapshotFormatError.
  static CameraSnapshotData fromJson(const kit::OrderedJson& json);

  bool operator==(const CameraSnapshotData&) const = default;
};
