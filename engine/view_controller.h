#pragma once

#include "engine/engine.h"
#include "engine/engine_project.h"
#include "engine/view.h"

#include <QEvent>
#include <QPointer>

#include <memory>
#include <optional>

namespace engine {

// Starts an engine for a project and a view of the given size. When the engine
// cannot start, engine() and view() are null and errorString() says why.
// Destroying the controller destroys the view, then shuts the engine down.
class ViewController {
 public:
  ViewController(int width, int height, const EngineProject& project);
  ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  Engine* engine() const { return m_engine.get(); }
  View* view() const { return m_view.data(); }
  const QString& errorString() const { return m_error; }

  // Offers a top-level window event to the engine first; a value means it was consumed.
  std::optional<bool> handleTopLevelWindowEvent(QEvent* event);
  void forceRedraw();

 private:
  // Guarded: once embedded the view has the host window as its Qt parent.
  QPointer<View> m_view;
  std::unique_ptr<Engine> m_engine;
  QString m_error;
};

}  // namespace engine
