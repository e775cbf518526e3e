#pragma once

#include "host/platform.h"
#include "host/window_geometry.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QEvent;

namespace host {

// The host's top-level window: created DPI-scaled and hidden, its title bar
// following the desktop's light or dark theme, one child kept fitted to the
// client area and focused, and the event loop ended when it closes (when asked).
class Win32Window : public QObject {
  Q_OBJECT
 public:
  explicit Win32Window(Platform& platform);
  ~Win32Window() override;

  // Origin and size in logical pixels; the size is the outer size, frame included.
  // True when the window exists and OnCreate succeeded.
  bool Create(const QString& title, Point origin, Size size);
  // Runs OnDestroy, then destroys the window if it exists.
  void Destroy();
  // Shows the window in its normal state; true when it was visible before.
  bool Show();
  void SetQuitWhenClosed(bool quitWhenClosed) { m_quitWhenClosed = quitWhenClosed; }
  void EmbedChildWindow(QWidget* child);
  QRect ClientArea() const;

  // The top-level widget while the window exists.
  QWidget* window() const { return m_window.get(); }
  QWidget* childContent() const { return m_child; }

 protected:
  // Sees every event of the top-level window first. A value consumes the event
  // with that result; nullopt lets Qt's own handling of the widget run.
  virtual std::optional<bool> HandleMessage(QEvent* event);
  virtual bool OnCreate() { return true; }
  virtual void OnDestroy() {}

  Platform& platform() { return m_platform; }

 private:
  friend class HostWidget;
  void ApplySystemTheme();
  void _fitOuterSize();
  void _onClosed();

  Platform& m_platform;
  std::unique_ptr<QWidget> m_window;
  QPointer<QWidget> m_child;
  bool m_quitWhenClosed = false;
  std::optional<QSize> m_pendingOuterSize;
};

}  // namespace host
