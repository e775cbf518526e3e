/*
 * Builds the runtime controller and the notifiers through which the rest of the app watches it.
 * The part providers and the whole-state provider read the controller's provider, so they all
 * follow the same controller. A part provider differs from the next only in the pointer it selects
 * from the state.
 */
#include "features/chapter_player/runtime/state/runtime_providers.h"

#include "core/platform/app_plugins.h"
#include "engine/plugins/media_engine.h"
#include "features/chapter_player/runtime/state/runtime_snapshot_link.h"

namespace {

// The selector is a plain function pointer, so the lambdas passed here cannot capture anything.
template <class Part>
std::shared_ptr<RuntimePartNotifier<Part>> runtimePart(kit::Ref& ref,
                                                       typename RuntimePartNotifier<Part>::Select select) {
  return std::make_shared<RuntimePartNotifier<Part>>(ref.read(smartBoardRuntimeProvider), select);
}

}  // namespace

const kit::Provider<SmartBoardRuntimeController> smartBoardRuntimeProvider{
    QStringLiteral("smartBoardRuntimeProvider"), [](kit::Ref& ref) {
      auto runtime = std::make_shared<SmartBoardRuntimeController>(ref.read(appPluginsProvider).find<engine::MediaEngine>());
      // Linked before the controller is handed out, so its first user already finds the snapshots
      // mirroring it. The link is undone through this provider's own ref.
      linkRuntimeToSnapshots(ref, *runtime);
      return runtime;
    }};

const kit::Provider<RuntimePartNotifier<PackageState>> packageStateProvider{
    QStringLiteral("packageStateProvider"), [](kit::Ref& ref) {
      // Returns the shared pointer itself, not a copy of the part: the notifier compares pointers
      // to decide whether to notify.
      return runtimePart<PackageState>(ref, [](const SmartBoardRuntimeState& s) { return s.package; });
    }};

const kit::Provider<RuntimePartNotifier<PlaybackState>> playbackStateProvider{
    QStringLiteral("playbackStateProvider"), [](kit::Ref& ref) {
      return runtimePart<PlaybackState>(ref, [](const SmartBoardRuntimeState& s) { return s.playback; });
    }};

const kit::Provider<RuntimePartNotifier<TimelineState>> timelineStateProvider{
    QStringLiteral("timelineStateProvider"), [](kit::Ref& ref) {
      return runtimePart<TimelineState>(ref, [](const SmartBoardRuntimeState& s) { return s.timeline; });
    }};

const kit::Provider<RuntimePartNotifier<HighlightFrame>> highlightStateProvider{
    QStringLiteral("highlightStateProvider"), [](kit::Ref& ref) {
      return runtimePart<HighlightFrame>(ref, [](const SmartBoardRuntimeState& s) { return s.highlight; });
    }};

// Each notification copies four shared pointers, not the parts behind them.
const kit::Provider<RuntimeStateNotifier> runtimeStateProvider{
    QStringLiteral("runtimeStateProvider"),
    [](kit::Ref& ref) { return std::make_shared<RuntimeStateNotifier>(ref.read(smartBoardRuntimeProvider)); }};
