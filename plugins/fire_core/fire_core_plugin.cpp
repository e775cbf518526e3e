#include "plugins/fire_core/fire_core_plugin.h"

#include "cloud/cloud_app.h"

namespace plugins {

std::shared_ptr<cloud::CloudApp> FireCorePlugin::initializeApp(const cloud::CloudOptions& options) {
  // A second client over the same data folder would fight the first over its files.
  if (!m_app) m_app = std::make_shared<cloud::CloudApp>(options);
  return m_app;
}

}  // namespace plugins

void RegisterFireCorePlugin(engine::PluginRegistrar& registrar) {
  registrar.addPlugin(std::make_unique<plugins::FireCorePlugin>());
}
