/*
 * Supplies the process-wide clock and two timer sources behind it. Callers reach whichever clock
 * is installed, falling back to a system clock built on first use. Real timers run on QTimer and
 * the event loop, while the fake clock keeps its timers in a map and fires them only inside
 * advance(). Both hand back a handle whose cancel function tolerates a timer that has already
 * gone.
 */
#include "kit/clock.h"

#include <QTimer>

#include <atomic>

namespace kit {

namespace {
SystemClock& systemClock() {
  static SystemClock clock;
  return clock;
}
std::atomic<Clock*> g_clock{nullptr};
}  // namespace

Clock& Clock::instance() {
  // Loaded once, so the null test and the dereference see the same pointer even if setInstance
  // runs in between.
  Clock* c = g_clock.load();
  return c ? *c : systemClock();
}

void Clock::setInstance(Clock* clock) {
  g_clock.store(clock);
}

qint64 SystemClock::nowMicros() const {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {
TimerHandle startQtTimer(std::chrono::milliseconds delay, bool single, std::function<void()> callback) {
  auto* timer = new QTimer();
  timer->setSingleShot(single);
  timer->setTimerType(Qt::PreciseTimer);
  // Turns null once the timer is deleted, so cancelling after a single shot has fired does
  // nothing.
  QPointer<QTimer> guard(timer);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, single, callback = std::move(callback)] {
    // Deletion waits for the event loop, so the running callback and its captures stay alive until
    // it returns.
    if (single) timer->deleteLater();
    callback();
  });
  timer->start(delay);
  return TimerHandle([guard] {
    if (guard) {
      guard->stop();
      guard->deleteLater();
    }
  });
}
}  // namespace

TimerHandle SystemClock::singleShot(std::chrono::milliseconds delay, std::function<void()> callback) {
  return startQtTimer(delay, true, std::move(callback));
}

TimerHandle SystemClock::periodic(std::chrono::milliseconds interval, std::function<void()> callback) {
  return startQtTimer(interval, false, std::move(callback));
}

FakeClock::FakeClock(qint64 startMicros) : m_now(startMicros) {}

TimerHandle FakeClock::add(qint64 delayMicros, qint64 intervalMicros, std::function<void()> callback) {
  const quint64 id = m_nextId++;
  // A negative delay counts as due now, yet still waits for the next advance().
  m_timers[id] = Entry{m_now + std::max<qint64>(0, delayMicros), intervalMicros, std::move(callback)};
  // A handle may outlive the clock (a test's clock ends before the service that started a timer).
  return TimerHandle([this, id, alive = m_life.alive()] {
    if (alive) m_timers.erase(id);
  });
}

TimerHandle FakeClock::singleShot(std::chrono::milliseconds delay, std::function<void()> callback) {
  return add(delay.count() * 1000, 0, std::move(callback));
}

TimerHandle FakeClock::periodic(std::chrono::milliseconds interval, std::function<void()> callback) {
  // At least 1 ms, because an interval of 0 marks a single shot.
  const qint64 us = std::max<qint64>(1000, interval.count() * 1000);
  return add(us, us, std::move(callback));
}

void FakeClock::advance(std::chrono::milliseconds by) {
  const qint64 target = m_now + by.count() * 1000;
  for (;;) {
    // Earliest due timer; ties fire in the order they were started.
    auto next = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
      if (it->second.due <= target && (next == m_timers.end() || it->second.due < next->second.due)) {
        next = it;
      }
    }
    if (next == m_timers.end()) break;
    // Keeps time from running backwards when setNowMicros has already passed the due time.
    m_now = std::max(m_now, next->second.due);
    // Copied, and the entry updated before the call, since the callback may cancel its own timer
    // or start others.
    auto callback = next->second.callback;
    if (next->second.interval > 0) {
      // A 10 ms timer started at 0 and advanced by 25 ms fires at 10 and 20, leaving 30 as due.
      next->second.due += next->second.interval;
    } else {
      m_timers.erase(next);
    }
    callback();
  }
  m_now = target;
}

}  // namespace kit
