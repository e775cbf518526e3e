#include "host/host_main.h"

#include "host/engine_window.h"

#include <QApplication>

#include <memory>

namespace host {

int RunHost(Platform& platform, const engine::EngineProject& project) {
  auto window = std::make_unique<EngineWindow>(platform, project);
  if (!window->Create(QStringLiteral("Lumora"), Point{10, 10}, Size{1280, 720})) {
    window.reset();
    return 1;
  }
  window->SetQuitWhenClosed(true);
  // The window ends the loop itself when it closes, after releasing the engine.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::exec();
  platform.uninitializeUiThread();
  window.reset();
  return 0;
}

}  // namespace host
