/*
 * Switches a window in and out of full screen and holds or releases the screen-saver inhibitor.
 * Entering remembers the window and whether it was maximized, so leaving restores that window even
 * if another one is active by then.
 */
#include "core/ui/platform_screen.h"

#include <QApplication>

QWidget* QtPlatformScreen::_targetWindow() const {
  if (m_window) return m_window;
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->isWindow() && !w->windowFlags().testFlag(Qt::ToolTip) &&
        !w->windowFlags().testFlag(Qt::Popup))
      return w;
  }
  return nullptr;
}

QCoro::Task<> QtPlatformScreen::setImmersive(bool on) {
  if (on) {
    QWidget* window = _targetWindow();
    // A window that is already full screen keeps the remembered maximized flag, so a repeated call
    // does not overwrite it.
    if (window && !window->isFullScreen()) {
      m_wasMaximized = window->isMaximized();
      window->showFullScreen();
    }
    m_fullScreenWindow = window;
  } else if (QWidget* window = m_fullScreenWindow ? m_fullScreenWindow.data() : _targetWindow()) {
    // If the remembered window was deleted, its QPointer is null and `window` is the current
    // target instead.
    if (window->isFullScreen()) m_wasMaximized ? window->showMaximized() : window->showNormal();
    m_fullScreenWindow = nullptr;
  }
  co_return;
}

QCoro::Task<> QtPlatformScreen::setKeepAwake(bool on) {
  if (on) {
    co_await m_inhibitor.inhibit(QStringLiteral("Kiosk mode"));
  } else {
    co_await m_inhibitor.release();
  }
}
