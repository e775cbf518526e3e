#include "engine/view_controller.h"

namespace engine {

ViewController::ViewController(int width, int height, const EngineProject& project)
    : m_view(new View(QSize(width, height))) {
  auto engine = std::make_unique<Engine>(project, m_view.data());
  if (engine->start()) {
    m_engine = std::move(engine);
  } else {
    m_error = engine->errorString();
    delete m_view.data();
  }
}

ViewController::~ViewController() {
  // The view holds the application's widgets; the plugins it may use go with the engine after it.
  delete m_view.data();
  m_engine.reset();
}

std::optional<bool> ViewController::handleTopLevelWindowEvent(QEvent* event) {
  if (!m_engine) return std::nullopt;
  return m_engine->pluginRegistry().handleTopLevelEvent(event);
}

void ViewController::forceRedraw() {
  if (m_view) m_view->update();
}

}  // namespace engine
