#pragma once

#include "kit/json.h"

#include <QString>

// Where the sentence voice stands: the sentence, the place inside its clip, the speed and the status.
struct VoiceSnapshotData {
  int sentenceIndex = 0;
  qint64 positionInClipMs = 0;
  double speed = 1.0;
  bool isPaused = false;
  // The runtime's status name: "idle", "playing", "paused", "stopped" or "error".
  QString playbackStatus = QStringLiteral("idle");

  // Every member, in this order.
  kit::OrderedJson toJson() const;
  // Missing or null members take the defaults above; a member of another JSON type throws
  // snapshot_json::SnapshotFormatError.
  static VoiceSnapshotData fromJson(const kit::OrderedJson& json);

  bool operator==(const VoiceSnapshotData&) const = default;
};
