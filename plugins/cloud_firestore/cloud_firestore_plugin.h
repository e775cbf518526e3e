#pragma once

#include "engine/plugin_registrar.h"
#include "engine/plugins/cloud_services.h"

namespace plugins {

// The document database of a client, with its local copy on this machine.
class CloudFirestorePlugin final : public engine::CloudDocumentDatabase {
 public:
  cloud::Firestore& instanceFor(cloud::CloudApp& app) override;
};

}  // namespace plugins

void RegisterCloudFirestorePlugin(engine::PluginRegistrar& registrar);
