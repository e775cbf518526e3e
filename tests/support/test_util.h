#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QTemporaryDir>

#include <QCoroTask>

#include <chrono>
#include <functional>

namespace lumora::test {

// Runs the event loop until `done` is true or `timeoutMs` passes; returns `done()`.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return done();
}

// Lets queued events (coroutine resumptions, queued signals) run.
inline void drainEvents(int rounds = 5) {
  for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A fresh folder below the test run's LUMORA_HOME.
inline QString freshDir(const QString& name) {
  const QString path = QDir(qEnvironmentVariable("LUMORA_HOME")).filePath(name);
  QDir(path).removeRecursively();
  QDir().mkpath(path);
  return path;
}

// Awaits a task from test code.
template <class T>
T await(QCoro::Task<T>&& task) {
  return QCoro::waitFor(std::move(task));
}
inline void await(QCoro::Task<>&& task) {
  QCoro::waitFor(std::move(task));
}

}  // namespace lumora::test
