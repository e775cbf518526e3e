#pragma once

#include "kit/clock.h"
#include "shared/widgets/clock_ticker.h"

#include <QWidget>

namespace kit {
class ProviderContainer;
}

// The page of "/": the animated product splash shown while the session is restored. Half a second
// after it is first shown it starts push registration and the session restore; it never navigates,
// the router leaves "/" once the session has settled.
class SplashPage : public QWidget {
 public:
  static constexpr int kLogoMs = 900;
  static constexpr int kTextDelayMs = 200;
  static constexpr int kTextMs = 700;
  static constexpr int kSessionStartMs = 500;

  explicit SplashPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // Animation progress, 0..1, by time since the page was first shown (for tests and painting).
  qreal logoProgress() const;
  qreal textProgress() const;
  bool sessionStartScheduled() const { return m_sessionTimer.active(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void _startSession();
  qint64 _elapsedMs() const;

  kit::ProviderContainer& m_container;
  qint64 m_shownAtMs = -1;
  kit::TimerHandle m_sessionTimer;
  ClockTicker m_ticker;
};
