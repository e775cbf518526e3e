#include "engine/plugin_registry.h"

namespace engine {

Plugin::~Plugin() = default;

PluginRegistrar::PluginRegistrar(std::string name, QWidget* view) : m_name(std::move(name)), m_view(view) {}

void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin) {
  if (plugin) m_plugins.push_back(std::move(plugin));
}

void PluginRegistrar::addTopLevelEventDelegate(TopLevelEventDelegate delegate) {
  if (delegate) m_delegates.push_back(std::move(delegate));
}

PluginRegistry::PluginRegistry(QWidget* view) : m_view(view) {}

// Later plugins may use earlier ones: tear down in reverse order of registration.
PluginRegistry::~PluginRegistry() {
  while (!m_registrars.empty()) m_registrars.pop_back();
}

PluginRegistrar& PluginRegistry::registrarForPlugin(const std::string& name) {
  for (auto& registrar : m_registrars) {
    if (registrar->name() == name) return *registrar;
  }
  m_registrars.push_back(std::make_unique<PluginRegistrar>(name, m_view));
  return *m_registrars.back();
}

std::vector<std::string> PluginRegistry::registeredNames() const {
  std::vector<std::string> names;
  names.reserve(m_registrars.size());
  for (const auto& registrar : m_registrars) names.push_back(registrar->name());
  return names;
}

const PluginRegistrar* PluginRegistry::registrar(const std::string& name) const {
  for (const auto& registrar : m_registrars) {
    if (registrar->name() == name) return registrar.get();
  }
  return nullptr;
}

std::optional<bool> PluginRegistry::handleTopLevelEvent(QEvent* event) const {
  for (const auto& registrar : m_registrars) {
    for (const auto& delegate : registrar->topLevelEventDelegates()) {
      if (auto answer = delegate(event)) return answer;
    }
  }
  return std::nullopt;
}

}  // namespace engine
