/*
 * Passes each request on to the given client's own firestore() and keeps no state between calls.
 */
#include "plugins/cloud_firestore/cloud_firestore_plugin.h"

#include "cloud/cloud_app.h"

namespace plugins {

cloud::Firestore& CloudFirestorePlugin::instanceFor(cloud::CloudApp& app) { return app.firestore(); }

}  // namespace plugins

void RegisterCloudFirestorePlugin(engine::PluginRegistrar& registrar) {
  registrar.addPlugin(std::make_unique<plugins::CloudFirestorePlugin>());
}
