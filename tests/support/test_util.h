#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace lumora::test {

// Sleeps until the next event (or `wakeMs` at most) and handles what came. A test waiting on a clip, a
// timer or a worker thread leaves the processor to them: processEvents with a time limit never sleeps,
// it polls for the whole limit.
inline void waitForEvents(int wakeMs) {
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(wakeMs);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Runs the event loop until `done` is true or `timeoutMs` passes; returns `done()`. `done` is asked again
// after every event and every 5 ms (for states that change on other threads without an event).
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < timeoutMs) waitForEvents(5);
  return done();
}

// Lets queued events (coroutine resumptions, queued signals) run.
inline void drainEvents(int rounds = 5) {
  for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Removes a folder a fixture made. An empty path is the working directory to QDir, and a relative one
// lies inside it: a fixture whose set-up failed before it named its folder must not remove the test
// build's own folder, so only an absolute path is removed.
inline bool removeTestFolder(const QString& path) {
  if (path.isEmpty() || QDir::isRelativePath(path)) return false;
  return QDir(path).removeRecursively();
}

// A fresh folder below the test run's LUMORA_HOME.
inline QString freshDir(const QString& name) {
  const QString path = QDir(qEnvironmentVariable("LUMORA_HOME")).filePath(name);
  QDir(path).removeRecursively();
  QDir().mkpath(path);
  return path;
}

// Awaits a task from test code: runs the event loop until it is done and rethrows its
// failure. (QCoro::waitFor never returns when the task finishes before its loop starts.)
template <class T>
T await(QCoro::Task<T>&& task) {
  using Slot = std::conditional_t<std::is_void_v<T>, bool, T>;
  std::optional<Slot> result;
  std::exception_ptr error;
  bool done = false;
  auto run = [](QCoro::Task<T> t, std::optional<Slot>* out, std::exception_ptr* err,
                bool* finished) -> QCoro::Task<> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(t);
        out->emplace(true);
      } else {
        out->emplace(co_await std::move(t));
      }
    } catch (...) {
      *err = std::current_exception();
    }
    *finished = true;
  };
  auto waiter = run(std::move(task), &result, &error, &done);
  while (!done) waitForEvents(50);
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace lumora::test
