#pragma once

#include "kit/json.h"

// The panel layout. No capture fills it yet; a stored one is read and written back unchanged.
struct WindowSnapshotData {
  // Open state by panel name, in the order read or inserted; every value is a boolean.
  kit::OrderedMap panelStates{};
  bool sidebarOpen = true;

  kit::OrderedJson toJson() const;
  // A member of another JSON type, or a panel state that is not a boolean, throws
  // snapshot_json::SnapshotFormatError.
  static WindowSnapshotData fromJson(const kit::OrderedJson& json);

  bool operator==(const WindowSnapshotData&) const = default;
};
