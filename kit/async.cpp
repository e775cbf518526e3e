/*
 * Holds the non-template half of the coroutine helpers: the process-wide handler for failures
 * nobody awaits, and the waits built on Future. Both waits finish through a Future, whose waiters
 * resume from the event loop, so they need a running one.
 */
#include "kit/async.h"

#include <cstdio>
#include <mutex>

namespace kit {

namespace {
std::mutex g_handlerMutex;
DetachedFailureHandler& handler() {
  static DetachedFailureHandler h = [](const QString& tag, const QString& what) {
    const QByteArray line =
        (QStringLiteral("[") + tag + QStringLiteral("] unhandled failure: ") + what).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
  };
  return h;
}
}  // namespace

void reportDetachedFailure(const QString& tag, const QString& what) {
  DetachedFailureHandler h;
  {
    // The handler is copied under the lock and called after it is released, so it may replace
    // itself or report again without deadlocking.
    std::lock_guard lock(g_handlerMutex);
    h = handler();
  }
  if (h) h(tag, what);
}

DetachedFailureHandler setDetachedFailureHandler(DetachedFailureHandler next) {
  std::lock_guard lock(g_handlerMutex);
  auto previous = std::move(handler());
  handler() = std::move(next);
  return previous;
}

QString describeException(std::exception_ptr e) {
  if (!e) return QStringLiteral("unknown error");
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return QString::fromUtf8(ex.what());
  } catch (const QString& s) {
    return s;
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

QCoro::Task<> delay(std::chrono::milliseconds d, Clock& clock) {
  Future<Unit> done;
  TimerHandle timer = clock.singleShot(d, [done]() mutable { done.complete(Unit{}); });
  co_await done;
}

namespace {
// Gives a void task a value, because Future stores its result in an optional.
QCoro::Task<Unit> asUnit(QCoro::Task<> task) {
  co_await std::move(task);
  co_return Unit{};
}
}  // namespace

QCoro::Task<> whenAll(std::vector<QCoro::Task<>> tasks) {
  std::vector<Future<Unit>> running;
  running.reserve(tasks.size());
  // All tasks start here, before the first await below, so they overlap.
  for (auto& t : tasks) running.push_back(Future<Unit>::fromTask(asUnit(std::move(t))));
  std::exception_ptr first;
  for (auto& f : running) {
    try {
      co_await f;
    } catch (...) {
      // Keeps the failure that comes first in the given order, not in time, and goes on awaiting
      // the rest.
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

}  // namespace kit
