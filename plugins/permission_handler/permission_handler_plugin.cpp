/*
 * Registers the handler that answers each permission query with granted.
 */
#include "plugins/permission_handler/permission_handler_plugin.h"

void RegisterPermissionHandlerPlugin(engine::PluginRegistrar& registrar) {
  registrar.addPlugin(std::make_unique<plugins::PermissionHandlerPlugin>());
}
