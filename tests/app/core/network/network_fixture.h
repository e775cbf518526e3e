/*
 * Lets network tests run the real providers with settings and connectivity under their control.
 * The container registers a fake connectivity plugin, then overrides the settings and plugin
 * providers, so services read from it reach the fake. Tests steer the fake through a raw pointer.
 */
#pragma once

#include "core/config/deployment_settings.h"
#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "engine/plugins/connectivity_status.h"
#include "kit/provider.h"

#include <QList>

#include <memory>
#include <stdexcept>
#include <vector>

namespace lumora::test {

// The operating system's connection list, set by the test; changing it reports a change.
class FakeConnectivity final : public engine::ConnectivityStatus {
 public:
  QList<engine::ConnectionKind> checkConnectivity() override {
    // Counted before the throw, so failing queries are included.
    ++queries;
    if (failing) throw std::runtime_error("connectivity query failed");
    return kinds;
  }
  void change(QList<engine::ConnectionKind> next) {
    // Stored before the signal, so a listener that queries at once sees the new list.
    kinds = std::move(next);
    emit connectivityChanged(kinds);
  }

  QList<engine::ConnectionKind> kinds{engine::ConnectionKind::wifi};
  bool failing = false;
  int queries = 0;
};

// A provider container whose deployment settings and host plugins the test chooses.
class NetworkContainer {
 public:
  explicit NetworkContainer(DeploymentSettings settings, bool withPlugin = true) {
    if (withPlugin) {
      auto fake = std::make_unique<FakeConnectivity>();
      // Taken before the move, which gives ownership away and leaves fake empty.
      connectivity = fake.get();
      registry.registrarForPlugin("connectivity").addPlugin(std::move(fake));
    }
    std::vector<kit::Override> overrides{
        deploymentSettingsProvider.overrideWithValue(
            std::make_shared<DeploymentSettings>(std::move(settings))),
        appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&registry))};
    container = std::make_unique<kit::ProviderContainer>(std::move(overrides));
  }
  ~NetworkContainer() { container->dispose(); }

  engine::PluginRegistry registry;
  // Stays null when the container is built without the plugin.
  FakeConnectivity* connectivity = nullptr;
  std::unique_ptr<kit::ProviderContainer> container;
};

}  // namespace lumora::test
