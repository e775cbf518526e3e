#pragma once

#include "host/win32_window.h"

#include "engine/engine_project.h"
#include "engine/view_controller.h"

#include <memory>

namespace host {

// The main window with the engine's view inside: the engine starts when the
// window is created, the plugins are registered (creation fails when a plugin
// module is missing), and the window shows itself when the application has
// drawn its first frame.
class EngineWindow : public Win32Window {
  Q_OBJECT
 public:
  EngineWindow(Platform& platform, const engine::EngineProject& project);
  ~EngineWindow() override;

  engine::ViewController* viewController() const { return m_viewController.get(); }

 protected:
  std::optional<bool> HandleMessage(QEvent* event) override;
  bool OnCreate() override;
  void OnDestroy() override;

 private:
  engine::EngineProject m_project;
  std::unique_ptr<engine::ViewController> m_viewController;
};

}  // namespace host
