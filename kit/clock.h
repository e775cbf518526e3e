#pragma once

#include "kit/alive.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace kit {

// One timer started on a clock; destroying the handle (or calling cancel) stops it.
class TimerHandle {
 public:
  TimerHandle() = default;
  explicit TimerHandle(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
  TimerHandle(TimerHandle&& o) noexcept : m_cancel(std::move(o.m_cancel)) { o.m_cancel = nullptr; }
  TimerHandle& operator=(TimerHandle&& o) noexcept {
    if (this != &o) {
      cancel();
      m_cancel = std::move(o.m_cancel);
      o.m_cancel = nullptr;
    }
    return *this;
  }
  TimerHandle(const TimerHandle&) = delete;
  TimerHandle& operator=(const TimerHandle&) = delete;
  ~TimerHandle() { cancel(); }

  void cancel() {
    if (m_cancel) {
      auto c = std::move(m_cancel);
      m_cancel = nullptr;
      c();
    }
  }
  bool active() const { return static_cast<bool>(m_cancel); }
  // Leaves the timer running with no way to stop it (fire-and-forget single shots).
  void release() { m_cancel = nullptr; }

 private:
  std::function<void()> m_cancel;
};

// The clock and timer source of the application. Production uses the system
// clock over QTimer; tests install a FakeClock and advance time by hand.
class Clock {
 public:
  virtual ~Clock() = default;

  // Microseconds since the Unix epoch.
  virtual qint64 nowMicros() const = 0;
  QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMicros() / 1000); }
  QDate today() const { return now().date(); }

  // Calls `callback` on the UI thread after `delay` (once) or every `delay` (periodic).
  [[nodiscard]] virtual TimerHandle singleShot(std::chrono::milliseconds delay,
                                               std::function<void()> callback) = 0;
  [[nodiscard]] virtual TimerHandle periodic(std::chrono::milliseconds interval,
                                             std::function<void()> callback) = 0;

  static Clock& instance();
  // Replaces the process clock; pass nullptr to restore the system clock. Not owned.
  static void setInstance(Clock* clock);
};

class SystemClock final : public Clock {
 public:
  qint64 nowMicros() const override;
  TimerHandle singleShot(std::chrono::milliseconds delay, std::function<void()> callback) override;
  TimerHandle periodic(std::chrono::milliseconds interval, std::function<void()> callback) override;
};

// Time stands still until advance() moves it; due timers fire in time order.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(qint64 startMicros = 1'767'225'600'000'000);  // 2026-01-01T00:00:00Z

  qint64 nowMicros() const override { return m_now; }
  TimerHandle singleShot(std::chrono::milliseconds delay, std::function<void()> callback) override;
  TimerHandle periodic(std::chrono::milliseconds interval, std::function<void()> callback) override;

  // Moves time forward, firing every timer that falls due on the way, each at its own time.
  void advance(std::chrono::milliseconds by);
  void setNowMicros(qint64 micros) { m_now = micros; }
  int pendingTimers() const { return static_cast<int>(m_timers.size()); }

 private:
  struct Entry {
    qint64 due = 0;
    qint64 interval = 0;  // 0 for single shots
    std::function<void()> callback;
  };
  TimerHandle add(qint64 delayMicros, qint64 intervalMicros, std::function<void()> callback);

  qint64 m_now;
  quint64 m_nextId = 1;
  std::map<quint64, Entry> m_timers;
  Lifetime m_life;
};

// Installs a FakeClock as the process clock for the lifetime of the guard.
class ScopedFakeClock {
 public:
  ScopedFakeClock() { Clock::setInstance(&clock); }
  ~ScopedFakeClock() { Clock::setInstance(nullptr); }
  FakeClock clock;
};

}  // namespace kit
