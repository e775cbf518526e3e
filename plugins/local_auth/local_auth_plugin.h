#pragma once

#include "engine/plugin_registrar.h"
#include "engine/plugins/local_auth.h"

namespace plugins {

// This desktop offers no device check of the user to applications: every
// request answers "not available", so callers fall back to their own sign-in.
class LocalAuthPlugin final : public engine::LocalAuth {
 public:
  bool isDeviceSupported() const override { return false; }
  engine::LocalAuthResult authenticate(const QString&) override {
    return engine::LocalAuthResult::notAvailable;
  }
};

}  // namespace plugins

void RegisterLocalAuthPlugin(engine::PluginRegistrar& registrar);
