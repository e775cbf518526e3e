#pragma once

#include "kit/clock.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QCoreApplication>
#include <QString>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kit {

// Logs an exception that escaped work nobody awaits (wired to the app logger at start).
void reportDetachedFailure(const QString& tag, const QString& what);
// Receives detached failures; the default prints them. Returns the previous handler.
using DetachedFailureHandler = std::function<void(const QString& tag, const QString& what)>;
DetachedFailureHandler setDetachedFailureHandler(DetachedFailureHandler handler);

QString describeException(std::exception_ptr e);

namespace detail {
template <class T>
QCoro::Task<> runDetached(QCoro::Task<T> task, QString tag) {
  try {
    co_await std::move(task);
  } catch (...) {
    reportDetachedFailure(tag, describeException(std::current_exception()));
  }
}
}  // namespace detail

// Work started and not awaited: the coroutine keeps running to its end and an
// exception that escapes it is reported, never lost. Work that touches its starter after a
// co_await goes through the starter's `TaskScope` (a service) or checks a `QPointer` (a page).
template <class T>
void detached(QCoro::Task<T> task, QString tag = QStringLiteral("detached")) {
  auto keep = detail::runDetached(std::move(task), std::move(tag));
  (void)keep;  // a QCoro task left unawaited runs on and frees itself when done
}

// Resumes a coroutine on the event loop rather than inside the caller's stack,
// so completing a future never re-enters the code that completed it.
inline void resumeLater(std::coroutine_handle<> h) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
}

// `co_await kit::NextEventTurn{}` goes on in a turn of the event queue of its own, after whatever
// the current event started.
struct NextEventTurn {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const { resumeLater(handle); }
  void await_resume() const noexcept {}
};

struct Unit {};

// A value that arrives once and may be awaited by many, before or after it arrives.
template <class T>
class Future {
  struct State {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    std::vector<std::coroutine_handle<>> waiters;
    std::vector<std::function<void()>> callbacks;
  };

 public:
  Future() : m_state(std::make_shared<State>()) {}

  bool isDone() const { return m_state->done; }
  bool hasError() const { return m_state->done && m_state->error; }
  const std::optional<T>& peek() const { return m_state->value; }

  void complete(T value) {
    if (m_state->done) return;
    m_state->value = std::move(value);
    finish();
  }
  void fail(std::exception_ptr e) {
    if (m_state->done) return;
    m_state->error = e;
    finish();
  }

  // Runs `fn` once the future is done (at once when it already is).
  void then(std::function<void()> fn) {
    if (m_state->done) {
      fn();
    } else {
      m_state->callbacks.push_back(std::move(fn));
    }
  }

  // Starts `task` and completes this future with its outcome.
  static Future fromTask(QCoro::Task<T> task) {
    Future f;
    detached(pipe(std::move(task), f), QStringLiteral("Future"));
    return f;
  }

  auto operator co_await() const {
    struct Awaiter {
      std::shared_ptr<State> s;
      bool await_ready() const noexcept { return s->done; }
      void await_suspend(std::coroutine_handle<> h) { s->waiters.push_back(h); }
      T await_resume() {
        if (s->error) std::rethrow_exception(s->error);
        return *s->value;
      }
    };
    return Awaiter{m_state};
  }

 private:
  static QCoro::Task<> pipe(QCoro::Task<T> task, Future f) {
    try {
      f.complete(co_await std::move(task));
    } catch (...) {
      f.fail(std::current_exception());
    }
  }

  void finish() {
    m_state->done = true;
    auto waiters = std::move(m_state->waiters);
    auto callbacks = std::move(m_state->callbacks);
    for (auto h : waiters) resumeLater(h);
    for (auto& cb : callbacks) cb();
  }

  std::shared_ptr<State> m_state;
};

// Completes after `delay` on the clock (the injectable one by default).
QCoro::Task<> delay(std::chrono::milliseconds delay, Clock& clock = Clock::instance());

// Starts every task at once and completes once all of them have; then rethrows the first failure
// (in the given order), so no task is left running unobserved when another fails early.
QCoro::Task<> whenAll(std::vector<QCoro::Task<>> tasks);

struct TimeoutError : std::runtime_error {
  TimeoutError() : std::runtime_error("timed out") {}
};

// Waits for `future` at most `limit`; gives up waiting without cancelling the
// work, which the caller may still await later through the same future.
template <class T>
QCoro::Task<std::optional<T>> withTimeout(Future<T> future, std::chrono::milliseconds limit,
                                          Clock& clock = Clock::instance()) {
  if (future.isDone()) co_return std::optional<T>(co_await future);
  Future<bool> race;  // true: the work finished first
  TimerHandle timer = clock.singleShot(limit, [race]() mutable { race.complete(false); });
  future.then([race]() mutable { race.complete(true); });
  const bool finished = co_await race;
  timer.cancel();
  if (!finished) co_return std::nullopt;
  co_return std::optional<T>(co_await future);
}

// The same for a task: the task is started now and keeps running past the limit.
template <class T>
QCoro::Task<std::optional<T>> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit,
                                          Clock& clock = Clock::instance()) {
  co_return co_await withTimeout(Future<T>::fromTask(std::move(task)), limit, clock);
}

}  // namespace kit
