#pragma once

#include "core/startup/app_bootstrap.h"

#include <QStackedWidget>

#include <memory>

namespace engine {
class PluginRegistry;
}
namespace kit {
class ProviderContainer;
}

// The application's one window content: the bootstrap gradient while start-up runs, then the root
// application, or the error screen with "Retry" when start-up failed.
class AppStartup : public QStackedWidget {
 public:
  explicit AppStartup(const engine::PluginRegistry* plugins, QWidget* parent = nullptr);
  ~AppStartup() override;

  // Runs start-up (again, after a failure); does nothing while a run is under way.
  void start();

  // Tests replace a step to see a failure handled.
  void setBootstrapSteps(AppBootstrap::Steps steps) { m_steps = std::move(steps); }

  kit::ProviderContainer* container() const { return m_container.get(); }
  bool isRunning() const { return m_running; }

 private:
  void _succeeded();
  void _failed(const QString& failure);
  void _show(QWidget* screen);

  const engine::PluginRegistry* m_plugins;
  AppBootstrap::Steps m_steps = AppBootstrap::defaultSteps();
  std::unique_ptr<kit::ProviderContainer> m_container;
  QWidget* m_screen = nullptr;
  bool m_running = false;
};
