#pragma once

#include "features/chapter_player/runtime/controllers/smart_board_runtime_controller.h"
#include "features/chapter_player/runtime/state/runtime_state.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <memory>

// One part of the runtime's state. It notifies only when the runtime replaces that part's object, so
// that a new playback position does not wake the listeners of the package.
template <class Part>
class RuntimePartNotifier : public kit::Notifier<std::shared_ptr<const Part>> {
 public:
  using Select = std::shared_ptr<const Part> (*)(const SmartBoardRuntimeState&);

  RuntimePartNotifier(SmartBoardRuntimeController& runtime, Select select)
      : kit::Notifier<std::shared_ptr<const Part>>(select(runtime.state())) {
    QObject::connect(&runtime, &kit::NotifierBase::changed, this, [this, &runtime, select] {
      std::shared_ptr<const Part> next = select(runtime.state());
      if (next != this->state()) this->setState(std::move(next));
    });
  }
};

// The whole runtime state, notifying on every change.
class RuntimeStateNotifier : public kit::Notifier<SmartBoardRuntimeState> {
 public:
  explicit RuntimeStateNotifier(SmartBoardRuntimeController& runtime)
      : kit::Notifier<SmartBoardRuntimeState>(runtime.state()) {
    QObject::connect(&runtime, &kit::NotifierBase::changed, this, [this, &runtime] { setState(runtime.state()); });
  }
};

// The runtime controller, made once with the host's media engine, for the container's whole life.
extern const kit::Provider<SmartBoardRuntimeController> smartBoardRuntimeProvider;
extern const kit::Provider<RuntimePartNotifier<PackageState>> packageStateProvider;
extern const kit::Provider<RuntimePartNotifier<PlaybackState>> playbackStateProvider;
extern const kit::Provider<RuntimePartNotifier<TimelineState>> timelineStateProvider;
extern const kit::Provider<RuntimePartNotifier<HighlightFrame>> highlightStateProvider;
extern const kit::Provider<RuntimeStateNotifier> runtimeStateProvider;
