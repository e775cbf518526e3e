/*
 * Passes each request on to the given client's own auth() and keeps no state between calls.
 */
#include "plugins/fire_auth/fire_auth_plugin.h"

#include "cloud/cloud_app.h"

namespace plugins {

cloud::Auth& FireAuthPlugin::instanceFor(cloud::CloudApp& app) { return app.auth(); }

}  // namespace plugins

void RegisterFireAuthPlugin(engine::PluginRegistrar& registrar) {
  registrar.addPlugin(std::make_unique<plugins::FireAuthPlugin>());
}
