/*
 * Turns clock ticks into a linear move: setTarget either jumps or notes the present value and time
 * and starts the ticker, then each tick derives the value from the elapsed time and reports it.
 * Moving tweens are counted in a total shared by the process.
 */
#include "shared/widgets/clock_ticker.h"

#include <chrono>

void ClockTicker::start() {
  if (isRunning()) return;
  m_timer = kit::Clock::instance().periodic(std::chrono::milliseconds(16), [this] { m_onTick(); });
}

namespace {
int g_movingTweens = 0;  // UI thread only, as the clock's timers are
}  // namespace

int ClockTween::movingCount() {
  return g_movingTweens;
}

void ClockTween::_setMoving(bool moving) {
  // Repeated calls must not count twice: a retarget in mid-move calls this with true again.
  if (moving == m_moving) return;
  m_moving = moving;
  g_movingTweens += moving ? 1 : -1;
}

ClockTween::ClockTween(int durationMs, std::function<void()> onChange)
    : m_durationMs(durationMs), m_onChange(std::move(onChange)), m_ticker([this] { _tick(); }) {}

void ClockTween::setTarget(qreal target, bool immediate) {
  // One is added to both sides because qFuzzyCompare does not work against zero.
  if (qFuzzyCompare(target + 1, m_to + 1) && !m_ticker.isRunning() && qFuzzyCompare(m_value + 1, target + 1))
    return;
  m_to = target;
  if (immediate || m_durationMs <= 0) {
    m_ticker.stop();
    _setMoving(false);
    m_value = target;
    m_onChange();
    return;
  }
  // A new target in mid-move starts from where the value is and takes the full duration again:
  // turned back at 0.5, it needs all of m_durationMs to reach 0.
  m_from = m_value;
  m_startMs = ClockTicker::nowMs();
  m_ticker.start();
  _setMoving(true);
}

void ClockTween::_tick() {
  const qreal t = qBound(0.0, (ClockTicker::nowMs() - m_startMs) / static_cast<qreal>(m_durationMs), 1.0);
  m_value = m_from + (m_to - m_from) * t;
  if (t >= 1.0) {
    m_ticker.stop();
    _setMoving(false);
  }
  m_onChange();
}
