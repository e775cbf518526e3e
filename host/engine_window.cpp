#include "host/engine_window.h"

#include "host/plugin_registrant.h"

#include <QEvent>

#include <cstdio>

namespace host {

EngineWindow::EngineWindow(Platform& platform, const engine::EngineProject& project)
    : Win32Window(platform), m_project(project) {}

EngineWindow::~EngineWindow() {
  m_viewController.reset();
}

bool EngineWindow::OnCreate() {
  if (!Win32Window::OnCreate()) return false;

  const QRect frame = ClientArea();
  m_viewController = std::make_unique<engine::ViewController>(frame.width(), frame.height(), m_project);
  if (!m_viewController->engine() || !m_viewController->view()) return false;

  if (const auto missing = RegisterAllPlugins(*m_viewController->engine())) {
    std::fprintf(stderr, "%s\n", missing->toLocal8Bit().constData());
    std::fflush(stderr);
    // The application's entry is already queued: it must not run in a program that cannot start.
    m_viewController.reset();
    return false;
  }
  EmbedChildWindow(m_viewController->view()->nativeWindow());
  m_viewController->engine()->setNextFrameCallback([this] { Show(); });
  m_viewController->forceRedraw();
  return true;
}

void EngineWindow::OnDestroy() {
  m_viewController.reset();
  Win32Window::OnDestroy();
}

std::optional<bool> EngineWindow::HandleMessage(QEvent* event) {
  if (m_viewController) {
    if (auto answer = m_viewController->handleTopLevelWindowEvent(event)) return answer;
  }
  if (event->type() == QEvent::ApplicationFontChange && m_viewController && m_viewController->engine()) {
    m_viewController->engine()->reloadSystemFonts();
  }
  return Win32Window::HandleMessage(event);
}

}  // namespace host

// The meta-object code of its QObject headers is compiled with this file: on its own it would parse the Qt
// headers again.
#include "moc_engine_window.cpp"
