/*
 * Hands the registrar a newly made device-authentication plugin, ownership included.
 */
#include "plugins/local_auth/local_auth_plugin.h"

void RegisterLocalAuthPlugin(engine::PluginRegistrar& registrar) {
  registrar.addPlugin(std::make_unique<plugins::LocalAuthPlugin>());
}
