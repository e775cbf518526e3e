#pragma once

#include "engine/plugin_registrar.h"

#include <QEvent>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The plugins of one running engine. The host asks for a registrar per plugin
// name; the app finds a plugin by the interface it implements.
class PluginRegistry {
 public:
  explicit PluginRegistry(QWidget* view = nullptr);
  ~PluginRegistry();
  PluginRegistry(const PluginRegistry&) = delete;
  PluginRegistry& operator=(const PluginRegistry&) = delete;

  // The registrar of that name, made on the first request.
  PluginRegistrar& registrarForPlugin(const std::string& name);

  // Plugin names in the order their registrars were first asked for.
  std::vector<std::string> registeredNames() const;
  const PluginRegistrar* registrar(const std::string& name) const;

  // The first plugin, in registration order, that implements `Interface`; null when none does.
  template <class Interface>
  Interface* find() const {
    for (const auto& registrar : m_registrars) {
      for (const auto& plugin : registrar->plugins()) {
        if (auto* found = dynamic_cast<Interface*>(plugin.get())) return found;
      }
    }
    return nullptr;
  }

  // Offers a top-level window event to the plugins' delegates in registration order.
  std::optional<bool> handleTopLevelEvent(QEvent* event) const;

 private:
  QWidget* m_view;
  std::vector<std::unique_ptr<PluginRegistrar>> m_registrars;
};

}  // namespace engine
