#pragma once

#include "engine/plugin_registrar.h"

#include <QEvent>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace engine {

// A plugin kind registered now and made on first use: its place in the registration order is
// taken at once, its plugins exist from the first find() of an interface it provides. Heavy kinds
// (a browser engine, a PDF library, a sound server connection) cost nothing at start this way.
struct DeferredPlugin {
  // The interfaces the kind's plugins implement; a find() of any other passes it by unopened.
  std::vector<std::type_index> provides;
  // Registers the kind's plugins; false (with a message) when they could not be made.
  std::function<bool(PluginRegistrar&, QString& error)> open;
};

// A plugin kind whose code is a shared module (a file in the project's plugins folder) that
// exports kPluginModuleEntryName (engine/plugin_module.h). The module is opened the first time one of
// `provides` is asked for.
struct PluginModule {
  QString path;
  std::vector<std::type_index> provides;
  // Runs once, just before the module is opened (what its libraries need set up in the process).
  std::function<void()> prepare;
};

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

  // Registers a kind made on first use under `name` (a name already registered is left as it is).
  void registerDeferred(const std::string& name, DeferredPlugin plugin);
  // Registers a kind living in a module. A module file that is not there is refused at once: the
  // answer is the message saying which file is missing, and nothing is registered. A module that
  // is there but fails to open later leaves its kind without plugins, and says so on stderr once.
  std::optional<QString> registerModule(const std::string& name, PluginModule module);

  // Plugin names in the order their registrars were first asked for.
  std::vector<std::string> registeredNames() const;
  const PluginRegistrar* registrar(const std::string& name) const;

  // The first plugin, in registration order, that implements `Interface`; null when none does.
  // A kind made on first use that provides `Interface` is made on the way, so this is called on
  // the UI thread (a kind may make widgets and graphics contexts as it is made).
  template <class Interface>
  Interface* find() const {
    for (const auto& entry : m_entries) {
      _openIfProvides(*entry, typeid(Interface));
      for (const auto& plugin : entry->registrar.plugins()) {
        if (auto* found = dynamic_cast<Interface*>(plugin.get())) return found;
      }
    }
    return nullptr;
  }

  // Offers a top-level window event to the plugins' delegates in registration order.
  std::optional<bool> handleTopLevelEvent(QEvent* event) const;

 private:
  struct Entry {
    Entry(std::string name, QWidget* view) : registrar(std::move(name), view) {}
    PluginRegistrar registrar;
    // Set until the kind is made (or has failed to be).
    std::optional<DeferredPlugin> deferred;
  };

  Entry* _entry(const std::string& name) const;
  // Finding a plugin may make a deferred kind: the registry's plugins change, its order does not.
  static void _openIfProvides(Entry& entry, std::type_index interface);

  QWidget* m_view;
  std::vector<std::unique_ptr<Entry>> m_entries;
};

}  // namespace engine
