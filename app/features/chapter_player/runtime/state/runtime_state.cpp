/*
 * Names the playback statuses and makes changed copies of the runtime state.
 */
#include "features/chapter_player/runtime/state/runtime_state.h"

QString runtimePlaybackName(RuntimePlayback status) {
  switch (status) {
    case RuntimePlayback::idle: return QStringLiteral("idle");
    case RuntimePlayback::playing: return QStringLiteral("playing");
    case RuntimePlayback::paused: return QStringLiteral("paused");
    case RuntimePlayback::stopped: return QStringLiteral("stopped");
    case RuntimePlayback::error: return QStringLiteral("error");
  }
  // Reached only by a value outside the enumerators.
  return QStringLiteral("idle");
}

// Each part given becomes a new object even when its content is equal, so identity checks see a
// change. A null highlight means keep the old one; to clear it, pass an empty frame.
SmartBoardRuntimeState SmartBoardRuntimeState::copyWith(Parts parts) const {
  SmartBoardRuntimeState next = *this;
  if (parts.package) next.package = std::make_shared<const PackageState>(std::move(*parts.package));
  if (parts.playback) next.playback = std::make_shared<const PlaybackState>(std::move(*parts.playback));
  if (parts.timeline) next.timeline = std::make_shared<const TimelineState>(std::move(*parts.timeline));
  if (parts.highlight) next.highlight = std::move(parts.highlight);
  return next;
}
