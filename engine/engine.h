#pragma once

#include "engine/app_entry.h"
#include "engine/engine_project.h"
#include "engine/plugin_registry.h"

#include <QLibrary>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace engine {

class View;

// One running engine: the loaded application library, its plugin registry and
// the frame notifications. The application's entry runs from the event loop
// once the host has finished setting up, so every plugin is registered first.
class Engine : public QObject {
  Q_OBJECT
 public:
  Engine(const EngineProject& project, View* view);
  ~Engine() override;

  // Loads the application library and resolves its entry; false with errorString() on failure.
  bool start();
  const QString& errorString() const { return m_error; }

  const EngineProject& project() const { return m_project; }
  PluginRegistry& pluginRegistry() { return *m_registry; }
  PluginRegistrar& registrarForPlugin(const std::string& name) {
    return m_registry->registrarForPlugin(name);
  }

  // Called once, on the next frame the application reports.
  void setNextFrameCallback(std::function<void()> callback);
  // Re-resolves the view's fonts against the system's current fonts and redraws.
  void reloadSystemFonts();

  // Frames the application reports through its entry context.
  void onFrameDrawn();

 private:
  void _runEntry();

  EngineProject m_project;
  QPointer<View> m_view;
  std::unique_ptr<PluginRegistry> m_registry;
  std::unique_ptr<AppEntryContext> m_context;
  QLibrary m_library;
  AppEntryFunction m_entry = nullptr;
  std::function<void()> m_nextFrame;
  QString m_error;
};

}  // namespace engine
