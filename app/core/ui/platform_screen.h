#pragma once

#include "core/platform/screen_saver_inhibitor.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

// The system UI modes and the screen wake lock, as kiosk mode needs them.
class PlatformScreen {
 public:
  virtual ~PlatformScreen() = default;

  // Immersive: the window covers the whole screen with the system bars hidden; off: back to a normal window.
  virtual QCoro::Task<> setImmersive(bool on) = 0;
  // Keeps the screen from blanking or lets it sleep again.
  virtual QCoro::Task<> setKeepAwake(bool on) = 0;
};

// Full screen through Qt on the application's main window, the wake lock over the desktop's screen-saver
// service where there is one.
class QtPlatformScreen : public PlatformScreen {
 public:
  // The window to make full screen; without one the active (or first visible) top-level window.
  void setWindow(QWidget* window) { m_window = window; }

  QCoro::Task<> setImmersive(bool on) override;
  QCoro::Task<> setKeepAwake(bool on) override;

 private:
  QWidget* _targetWindow() const;

  QPointer<QWidget> m_window;
  QPointer<QWidget> m_fullScreenWindow;
  bool m_wasMaximized = false;
  ScreenSaverInhibitor m_inhibitor;
};

inline const kit::Provider<PlatformScreen> platformScreenProvider{
    QStringLiteral("platformScreenProvider"), [](kit::Ref&) { return std::make_shared<QtPlatformScreen>(); }};
