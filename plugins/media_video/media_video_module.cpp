// The media player and its video output are one module: the output draws through the player's own
// libmpv handle, so both must share one copy of the player's type. libmpv and the codec libraries it
// pulls in load when the first video opens instead of with every start of the program. The module
// is opened once for each of the two kinds; each opening registers the kind it is opened for.
#include "plugins/media_engine/media_engine_plugin.h"
#include "plugins/media_video/media_video_plugin.h"

#include "engine/plugin_module.h"

namespace {

void RegisterMediaModule(engine::PluginRegistrar& registrar) {
  if (registrar.name() == "media_engine") {
    RegisterMediaEnginePlugin(registrar);
  } else {
    RegisterMediaVideoPlugin(registrar);
  }
}

}  // namespace

LUMORA_PLUGIN_MODULE(RegisterMediaModule)
