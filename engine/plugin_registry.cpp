/*
 * Keeps plugins under their registered names and makes deferred kinds, including those in shared
 * modules, when find() first asks for an interface they list. Each entry pairs a registrar with an
 * optional opener, and its position fixes the order of lookup and event delivery. find() calls
 * _openIfProvides() on an entry before searching its plugins; for a module, the opener loads the
 * library and hands the registrar to its entry function. An opener runs at most once, and a
 * failure goes to stderr while the entry keeps its place.
 */
#include "engine/plugin_registry.h"

#include "engine/plugin_module.h"

#include <QFileInfo>
#include <QLibrary>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace engine {

Plugin::~Plugin() = default;

PluginRegistrar::PluginRegistrar(std::string name, QWidget* view) : m_name(std::move(name)), m_view(view) {}

void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin) {
  // A null plugin is dropped, so the loops over plugins() never meet one.
  if (plugin) m_plugins.push_back(std::move(plugin));
}

void PluginRegistrar::addTopLevelEventDelegate(TopLevelEventDelegate delegate) {
  // An empty delegate would throw std::bad_function_call when handleTopLevelEvent() calls it, so
  // it is not kept.
  if (delegate) m_delegates.push_back(std::move(delegate));
}

namespace {

// Opens a module file and hands the registrar to its entry. The library stays loaded: the plugins
// it made, and anything they made, run its code until the process ends.
bool openModule(const PluginModule& module, PluginRegistrar& registrar, QString& error) {
  // Must come before load(), because loading a library can already run its static initialisers.
  if (module.prepare) module.prepare();
  QLibrary library(module.path);
  if (!library.load()) {
    error = QStringLiteral("the plugin module %1 could not be loaded: %2")
                .arg(module.path, library.errorString());
    return false;
  }
  auto entry = reinterpret_cast<PluginModuleEntry>(library.resolve(kPluginModuleEntryName));
  if (!entry) {
    error = QStringLiteral("the plugin module %1 has no entry function %2.")
                .arg(module.path, QString::fromLatin1(kPluginModuleEntryName));
    return false;
  }
  // An exception thrown here is caught in _openIfProvides(), which reports it like a returned
  // error.
  entry(&registrar);
  return true;
}

}  // namespace

PluginRegistry::PluginRegistry(QWidget* view) : m_view(view) {}

// Later plugins may use earlier ones: tear down in reverse order of registration.
PluginRegistry::~PluginRegistry() {
  while (!m_entries.empty()) m_entries.pop_back();
}

PluginRegistrar& PluginRegistry::registrarForPlugin(const std::string& name) {
  if (Entry* entry = _entry(name)) return entry->registrar;
  // Entries live behind unique_ptr, so a registrar reference handed out earlier stays valid when
  // the vector grows.
  m_entries.push_back(std::make_unique<Entry>(name, m_view));
  return m_entries.back()->registrar;
}

void PluginRegistry::registerDeferred(const std::string& name, DeferredPlugin plugin) {
  if (_entry(name)) return;
  // The name is known to be new here, so this call appends an entry and back() below is that one.
  registrarForPlugin(name);
  m_entries.back()->deferred = std::move(plugin);
}

std::optional<QString> PluginRegistry::registerModule(const std::string& name, PluginModule module) {
  if (!QFileInfo::exists(module.path)) {
    return QStringLiteral("Lumora cannot start: the plugin module %1 is missing.").arg(module.path);
  }
  // Copied out first because the closure below takes the whole module, and the opener still needs
  // its path and prepare.
  std::vector<std::type_index> provides = module.provides;
  registerDeferred(
      name, DeferredPlugin{.provides = std::move(provides),
                           .open = [module = std::move(module)](PluginRegistrar& registrar, QString& error) {
                             return openModule(module, registrar, error);
                           }});
  return std::nullopt;
}

std::vector<std::string> PluginRegistry::registeredNames() const {
  std::vector<std::string> names;
  names.reserve(m_entries.size());
  for (const auto& entry : m_entries) names.push_back(entry->registrar.name());
  return names;
}

const PluginRegistrar* PluginRegistry::registrar(const std::string& name) const {
  const Entry* entry = _entry(name);
  return entry ? &entry->registrar : nullptr;
}

std::optional<bool> PluginRegistry::handleTopLevelEvent(QEvent* event) const {
  for (const auto& entry : m_entries) {
    for (const auto& delegate : entry->registrar.topLevelEventDelegates()) {
      // Tests whether there is an answer, not its value: a delegate returning false also consumes
      // the event and ends the walk.
      if (auto answer = delegate(event)) return answer;
    }
  }
  return std::nullopt;
}

PluginRegistry::Entry* PluginRegistry::_entry(const std::string& name) const {
  for (const auto& entry : m_entries) {
    if (entry->registrar.name() == name) return entry.get();
  }
  return nullptr;
}

void PluginRegistry::_openIfProvides(Entry& entry, std::type_index interface) {
  if (!entry.deferred) return;
  const auto& provides = entry.deferred->provides;
  // The match is on the exact type: asking for a base class of a listed interface does not open
  // the kind.
  if (std::find(provides.begin(), provides.end(), interface) == provides.end()) return;
  // Taken out first: one attempt only, and a find() from inside the opening sees the kind as made.
  DeferredPlugin plugin = std::move(*entry.deferred);
  entry.deferred.reset();
  QString error;
  bool made = false;
  try {
    // An empty opener counts as a failure with no error text, which the message below replaces
    // with a general one.
    made = plugin.open && plugin.open(entry.registrar, error);
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  } catch (...) {
    error = QStringLiteral("an unknown error.");
  }
  if (!made) {
    const QString message = QStringLiteral("Lumora: the %1 plugin is not available: %2")
                                .arg(QString::fromStdString(entry.registrar.name()),
                                     error.isEmpty() ? QStringLiteral("it could not be made.") : error);
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
  }
}

}  // namespace engine
