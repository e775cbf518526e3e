#pragma once

#include "engine/plugin.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QEvent;

namespace engine {

// Answers a top-level window event before the window's own handling; a value
// means the event was consumed with that result.
using TopLevelEventDelegate = std::function<std::optional<bool>(QEvent*)>;

// What a plugin gets when it registers under its name: a place for its plugin
// objects, the engine's view (parent for its dialogs) and a hook into the
// top-level window's events.
class PluginRegistrar {
 public:
  PluginRegistrar(std::string name, QWidget* view);

  const std::string& name() const { return m_name; }
  // The view the app draws into; null when the engine runs without a view (tests).
  QWidget* view() const { return m_view; }

  void addPlugin(std::unique_ptr<Plugin> plugin);
  const std::vector<std::unique_ptr<Plugin>>& plugins() const { return m_plugins; }

  void addTopLevelEventDelegate(TopLevelEventDelegate delegate);
  const std::vector<TopLevelEventDelegate>& topLevelEventDelegates() const { return m_delegates; }

 private:
  std::string m_name;
  QPointer<QWidget> m_view;
  std::vector<std::unique_ptr<Plugin>> m_plugins;
  std::vector<TopLevelEventDelegate> m_delegates;
};

}  // namespace engine
