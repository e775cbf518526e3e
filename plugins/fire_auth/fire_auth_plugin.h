#pragma once

#include "engine/plugin_registrar.h"
#include "engine/plugins/cloud_services.h"

namespace plugins {

// The identity service of a client; the signed-in user is kept in the client's data folder.
class FireAuthPlugin final : public engine::CloudAuthentication {
 public:
  cloud::Auth& instanceFor(cloud::CloudApp& app) override;
};

}  // namespace plugins

void RegisterFireAuthPlugin(engine::PluginRegistrar& registrar);
