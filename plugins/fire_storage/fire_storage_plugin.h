#pragma once

#include "engine/plugin_registrar.h"
#include "engine/plugins/cloud_services.h"

namespace plugins {

// The file storage of a client.
class FireStoragePlugin final : public engine::CloudFileStorage {
 public:
  cloud::Storage& instanceFor(cloud::CloudApp& app) override;
};

}  // namespace plugins

void RegisterFireStoragePlugin(engine::PluginRegistrar& registrar);
