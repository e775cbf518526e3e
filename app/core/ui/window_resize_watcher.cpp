/*
 * Filters the events of a widget and of its current window, and calls back when that window is
 * resized. When the widget is reparented or shown, the filter moves along with it.
 */
#include "core/ui/window_resize_watcher.h"

#include <QEvent>

WindowResizeWatcher::WindowResizeWatcher(QWidget* target, std::function<void()> onResize)
    : QObject(target), m_target(target), m_onResize(std::move(onResize)) {
  target->installEventFilter(this);
  _rehook();
}

void WindowResizeWatcher::relayoutOnResize(QWidget* target) {
  new WindowResizeWatcher(target, [target] {
    target->updateGeometry();
    target->update();
  });
}

void WindowResizeWatcher::_rehook() {
  QWidget* window = m_target->window();
  if (window == m_window) return;
  // A widget that is its own window shares one filter for both roles; removing it would lose later
  // ParentChange and Show events.
  if (m_window && m_window != m_target) m_window->removeEventFilter(this);
  m_window = window;
  if (window != m_target) window->installEventFilter(this);
}

bool WindowResizeWatcher::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == m_target && (type == QEvent::ParentChange || type == QEvent::Show)) {
    // Compared before _rehook(), which overwrites m_window. A new window may have another width
    // without sending a resize, hence the direct callback.
    const bool moved = m_target->window() != m_window;
    _rehook();
    if (moved) m_onResize();
  }
  if (watched == m_window && type == QEvent::Resize) m_onResize();
  return false;
}
