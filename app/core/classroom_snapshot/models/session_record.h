#pragma once

#include "kit/json.h"

#include <QString>

// One entry of the session history: a resumed classroom session and when it was last written.
struct SessionRecord {
  QString sessionId{};
  QString teacherId{};
  QString teacherName{};
  QString className{};
  QString subject{};
  QString chapter{};
  QString startedAtIso{};    // the snapshot time the session was resumed from
  QString lastSavedAtIso{};  // local time the entry was written

  // The eight texts, in this order.
  kit::OrderedJson toJson() const;
  // Missing or null members read as empty texts; any other non-text throws
  // snapshot_json::SnapshotFormatError.
  static SessionRecord fromJson(const kit::OrderedJson& json);

  bool operator==(const SessionRecord&) const = default;
};
