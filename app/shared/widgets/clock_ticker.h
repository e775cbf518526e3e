#pragma once

#include "kit/clock.h"

#include <functional>

// Frame ticks (every 16 ms) from the application clock, so that animations follow the injectable clock
// and tests move them with a fake clock.
class ClockTicker {
 public:
  explicit ClockTicker(std::function<void()> onTick) : m_onTick(std::move(onTick)) {}

  void start();
  void stop() { m_timer.cancel(); }
  bool isRunning() const { return m_timer.active(); }

  static qint64 nowMs() { return kit::Clock::instance().nowMicros() / 1000; }

 private:
  std::function<void()> m_onTick;
  kit::TimerHandle m_timer;
};

// A value that moves linearly to its target over a fixed duration on clock ticks.
class ClockTween {
 public:
  ClockTween(int durationMs, std::function<void()> onChange);
  ~ClockTween() { _setMoving(false); }
  ClockTween(const ClockTween&) = delete;
  ClockTween& operator=(const ClockTween&) = delete;

  qreal value() const { return m_value; }
  qreal target() const { return m_to; }
  // Starts moving from the current value; a zero duration or `immediate` jumps.
  void setTarget(qreal target, bool immediate = false);

  // How many tweens of the process are on their way: a picture of a screen waits until none is.
  static int movingCount();

 private:
  void _tick();
  void _setMoving(bool moving);

  int m_durationMs;
  std::function<void()> m_onChange;
  qreal m_value = 0;
  qreal m_from = 0;
  qreal m_to = 0;
  qint64 m_startMs = 0;
  bool m_moving = false;
  ClockTicker m_ticker;
};
