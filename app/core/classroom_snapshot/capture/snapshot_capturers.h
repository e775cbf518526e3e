#pragma once

#include "core/classroom_snapshot/models/camera_snapshot_data.h"
#include "core/classroom_snapshot/models/quiz_snapshot_data.h"
#include "core/classroom_snapshot/models/timeline_snapshot_data.h"
#include "core/classroom_snapshot/models/voice_snapshot_data.h"
#include "core/classroom_snapshot/models/whiteboard_snapshot_data.h"
#include "core/classroom_snapshot/models/window_snapshot_data.h"

#include <optional>

namespace kit {
class ProviderContainer;
}

// One part of a classroom snapshot each, read from what is in memory at the moment; none of them writes.

// Where the chapter timeline stands; the page view's scroll and zoom are not captured.
struct TimelineSnapshotCapturer {
  TimelineSnapshotData capture(kit::ProviderContainer& container) const;
};

struct VoiceSnapshotCapturer {
  VoiceSnapshotData capture(kit::ProviderContainer& container) const;
};

// The drawing the whiteboards last handed on; none before any was drawn on.
struct WhiteboardSnapshotCapturer {
  std::optional<WhiteboardSnapshotData> capture(kit::ProviderContainer& container) const;
};

// Quizzes, the camera and the panel layout are not tracked while a class runs: always none.
struct QuizSnapshotCapturer {
  std::optional<QuizSnapshotData> capture(kit::ProviderContainer&) const { return std::nullopt; }
};
struct CameraSnapshotCapturer {
  std::optional<CameraSnapshotData> capture(kit::ProviderContainer&) const { return std::nullopt; }
};
struct WindowSnapshotCapturer {
  std::optional<WindowSnapshotData> capture(kit::ProviderContainer&) const { return std::nullopt; }
};
