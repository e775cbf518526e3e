#include "host/win32_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace host {

// The top-level widget itself; every event goes to its owner first.
class HostWidget final : public QWidget {
 public:
  explicit HostWidget(Win32Window& owner) : m_owner(owner) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setCursor(Qt::ArrowCursor);
  }

 protected:
  bool event(QEvent* event) override {
    if (auto answer = m_owner.HandleMessage(event)) return *answer;
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::Close && event->isAccepted()) {
      // Destroying the widget inside its own event handler is unsafe: the owner does it next.
      QMetaObject::invokeMethod(&m_owner, &Win32Window::_onClosed, Qt::QueuedConnection);
    }
    return result;
  }

 private:
  Win32Window& m_owner;
};

Win32Window::Win32Window(Platform& platform) : m_platform(platform) {}

Win32Window::~Win32Window() {
  Destroy();
}

bool Win32Window::Create(const QString& title, Point origin, Size size) {
  Destroy();

  const QPoint logicalOrigin(origin.x, origin.y);
  const QRect physical = ScaleForDpi(origin, size, m_platform.monitorDpi(logicalOrigin));
  QScreen* screen = QGuiApplication::screenAt(logicalOrigin);
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return false;
  const QRect outer = ToDeviceIndependent(physical, screen->devicePixelRatio());

  m_window = std::make_unique<HostWidget>(*this);
  m_window->setWindowTitle(title);
  // The frame is only known once the window manager has decorated the window;
  // until then the client takes the outer size and is shrunk by the frame later.
  m_window->setGeometry(outer);
  m_pendingOuterSize = outer.size();
  m_window->winId();
  if (!m_window->windowHandle()) {
    m_window.reset();
    return false;
  }
  ApplySystemTheme();
  return OnCreate();
}

void Win32Window::Destroy() {
  OnDestroy();
  if (m_window) {
    m_window->hide();
    m_window.reset();
  }
  m_child = nullptr;
  m_pendingOuterSize.reset();
}

bool Win32Window::Show() {
  if (!m_window) return false;
  const bool wasVisible = m_window->isVisible();
  m_window->showNormal();
  return wasVisible;
}

void Win32Window::EmbedChildWindow(QWidget* child) {
  if (!m_window || !child) return;
  m_child = child;
  child->setParent(m_window.get());
  child->setGeometry(ClientArea());
  child->show();
  child->setFocus();
}

QRect Win32Window::ClientArea() const {
  return m_window ? m_window->rect() : QRect();
}

std::optional<bool> Win32Window::HandleMessage(QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
      if (m_child) m_child->setGeometry(ClientArea());
      _fitOuterSize();
      break;
    case QEvent::Move:
    case QEvent::Show: _fitOuterSize(); break;
    case QEvent::WindowActivate:
      if (m_child) m_child->setFocus();
      break;
    case QEvent::ApplicationPaletteChange:
    case QEvent::ThemeChange: ApplySystemTheme(); break;
    default: break;
  }
  // Qt keeps its own widget state in QWidget::event, so handled events still pass through it.
  return std::nullopt;
}

void Win32Window::ApplySystemTheme() {
  if (!m_window) return;
  if (const auto light = m_platform.appsUseLightTheme()) m_platform.setDarkTitleBar(m_window.get(), !*light);
}

void Win32Window::_fitOuterSize() {
  if (!m_window || !m_pendingOuterSize || !m_window->isVisible()) return;
  const QSize frame = m_window->frameGeometry().size() - m_window->geometry().size();
  if (frame.width() <= 0 && frame.height() <= 0) return;
  const QSize outer = *m_pendingOuterSize;
  m_pendingOuterSize.reset();
  m_window->resize(outer - frame);
}

void Win32Window::_onClosed() {
  if (!m_window || m_window->isVisible()) return;
  Destroy();
  if (m_quitWhenClosed) QCoreApplication::exit(0);
}

}  // namespace host

// The meta-object code of its QObject headers is compiled with this file: on its own it would parse the Qt
// headers again.
#include "moc_win32_window.cpp"
