/*
 * Watches the wheel and mouse events of a scroll area's viewport and calls onPull when they amount
 * to a pull at the top. Wheel and drag keep separate state, and each has a flag that stops one
 * gesture from firing twice. Events are passed on after being looked at, so the area still
 * scrolls.
 */
#include "shared/widgets/overscroll_refresh.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

OverscrollRefresh::OverscrollRefresh(QAbstractScrollArea* area, std::function<void()> onPull)
    : QObject(area), m_area(area), m_onPull(std::move(onPull)) {
  area->viewport()->installEventFilter(this);
}

bool OverscrollRefresh::_atTop() const {
  const QScrollBar* bar = m_area->verticalScrollBar();
  return bar->value() <= bar->minimum();
}

void OverscrollRefresh::_pull() {
  if (m_onPull) m_onPull();
}

bool OverscrollRefresh::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Wheel: {
      const auto* wheel = static_cast<QWheelEvent*>(event);
      // The pause runs from the last wheel event in either direction, so steady scrolling remains
      // one burst however long it lasts.
      const bool quiet = !m_lastWheel.isValid() || m_lastWheel.elapsed() > kWheelPause;
      m_lastWheel.start();
      if (quiet) {
        m_wheel = 0;
        m_wheelPulled = false;
      }
      const int up = wheel->angleDelta().y();
      if (up <= 0 || !_atTop()) {
        m_wheel = 0;
        break;
      }
      // Small touchpad steps add up: three of 40 reach 120 and pull once; turning down or leaving
      // the top starts the sum again.
      m_wheel += up;
      if (m_wheel >= kWheelNotch && !m_wheelPulled) {
        m_wheelPulled = true;
        _pull();
      }
      break;
    }
    case QEvent::MouseButtonPress: {
      const auto* press = static_cast<QMouseEvent*>(event);
      // A drag counts when it starts at the top, not when it arrives there.
      m_dragging = press->button() == Qt::LeftButton && _atTop();
      m_dragPulled = false;
      m_pressAt = press->position().toPoint();
      break;
    }
    case QEvent::MouseMove: {
      const auto* move = static_cast<QMouseEvent*>(event);
      if (!m_dragging || m_dragPulled || !(move->buttons() & Qt::LeftButton)) break;
      if (move->position().toPoint().y() - m_pressAt.y() >= kPullDistance) {
        m_dragPulled = true;
        _pull();
      }
      break;
    }
    case QEvent::MouseButtonRelease:
      m_dragging = false;
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
