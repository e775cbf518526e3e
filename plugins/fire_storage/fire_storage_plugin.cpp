/*
 * Passes each request on to the given client's own storage() and keeps no state between calls.
 */
#include "plugins/fire_storage/fire_storage_plugin.h"

#include "cloud/cloud_app.h"

namespace plugins {

cloud::Storage& FireStoragePlugin::instanceFor(cloud::CloudApp& app) { return app.storage(); }

}  // namespace plugins

void RegisterFireStoragePlugin(engine::PluginRegistrar& registrar) {
  registrar.addPlugin(std::make_unique<plugins::FireStoragePlugin>());
}
