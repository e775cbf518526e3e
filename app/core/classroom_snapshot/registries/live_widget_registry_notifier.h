#pragma once

#include "core/classroom_snapshot/models/whiteboard_snapshot_data.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <optional>

// What the classroom widgets on screen last handed on for the snapshot capture.
struct LiveWidgetSnapshots {
  std::optional<WhiteboardSnapshotData> whiteboard{};

  bool operator==(const LiveWidgetSnapshots&) const = default;
};

// One entry for every whiteboard on screen: the one changed last wins, and the entry outlives the
// whiteboard that wrote it.
class LiveWidgetRegistryNotifier : public kit::Notifier<LiveWidgetSnapshots> {
 public:
  // Notifies on every call, also with an unchanged drawing.
  void updateWhiteboard(WhiteboardSnapshotData whiteboard) {
    setState(LiveWidgetSnapshots{.whiteboard = std::move(whiteboard)});
  }
};

inline const kit::Provider<LiveWidgetRegistryNotifier> liveWidgetRegistryProvider{
    QStringLiteral("liveWidgetRegistryProvider"),
    [](kit::Ref&) { return std::make_shared<LiveWidgetRegistryNotifier>(); }};
