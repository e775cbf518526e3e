#pragma once

#include "engine/plugin_registrar.h"
#include "engine/plugins/permission_handler.h"

namespace plugins {

// A desktop grants its applications the devices and folders of the user: every
// permission is granted, and a request changes nothing.
class PermissionHandlerPlugin final : public engine::PermissionHandler {
 public:
  engine::PermissionStatus status(engine::Permission) const override {
    return engine::PermissionStatus::granted;
  }
  engine::PermissionStatus request(engine::Permission) override { return engine::PermissionStatus::granted; }
};

}  // namespace plugins

void RegisterPermissionHandlerPlugin(engine::PluginRegistrar& registrar);
