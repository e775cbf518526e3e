#pragma once

#include "engine/plugin_registry.h"
#include "kit/provider.h"

// The native plugins the host registered for this run. Start-up overrides the provider with the
// engine's registry; a container without that override (most tests) finds no plugin at all, and a
// test that needs one overrides it with a registry holding its fake.
class AppPlugins {
 public:
  AppPlugins() = default;
  explicit AppPlugins(const engine::PluginRegistry* registry) : m_registry(registry) {}

  // The plugin implementing `Interface`, or null when the host registered none.
  template <class Interface>
  Interface* find() const {
    return m_registry ? m_registry->find<Interface>() : nullptr;
  }

  const engine::PluginRegistry* registry() const { return m_registry; }

 private:
  const engine::PluginRegistry* m_registry = nullptr;
};

extern const kit::Provider<AppPlugins> appPluginsProvider;
