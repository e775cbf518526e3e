/*
 * Registers a libmpv media engine built with default player options.
 */
#include "plugins/media_engine/media_engine_plugin.h"

void RegisterMediaEnginePlugin(engine::PluginRegistrar& registrar) {
  registrar.addPlugin(std::make_unique<plugins::MpvMediaEngine>());
}
