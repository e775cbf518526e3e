#pragma once

// What the benchmarks of services share: one application object for the event loop, and a way to run a
// coroutine to its end from a benchmark's synchronous body.
#include <QCoreApplication>

#include <qcorotask.h>

#include <optional>
#include <type_traits>
#include <utility>

namespace bench {

inline QCoreApplication* application() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return app;
}

// Runs a task to its end on the event loop (database opens and file work run on workers).
template <class T>
T run(QCoro::Task<T> task) {
  using Slot = std::conditional_t<std::is_void_v<T>, bool, T>;
  std::optional<Slot> out;
  auto waiter = [](QCoro::Task<T> t, std::optional<Slot>* result) -> QCoro::Task<> {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(t);
      result->emplace(true);
    } else {
      result->emplace(co_await std::move(t));
    }
  }(std::move(task), &out);
  while (!out) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  if constexpr (!std::is_void_v<T>) return std::move(*out);
}

}  // namespace bench
