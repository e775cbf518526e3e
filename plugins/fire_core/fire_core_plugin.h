#pragma once

#include "engine/plugin_registrar.h"
#include "engine/plugins/cloud_services.h"

namespace plugins {

// Holds the run's cloud client: made from the first options the app hands in, kept until the
// engine ends.
class FireCorePlugin final : public engine::CloudAppCore {
 public:
  std::shared_ptr<cloud::CloudApp> initializeApp(const cloud::CloudOptions& options) override;
  std::shared_ptr<cloud::CloudApp> defaultApp() const override { return m_app; }

 private:
  std::shared_ptr<cloud::CloudApp> m_app;
};

}  // namespace plugins

void RegisterFireCorePlugin(engine::PluginRegistrar& registrar);
