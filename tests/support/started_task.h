#pragma once

#include "support/test_util.h"

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace lumora::test {

// A task started now and left running while the test drives what it waits on (a server's parts, a
// fake clock); its value is taken once it has ended.
template <class T>
class StartedTask {
 public:
  explicit StartedTask(QCoro::Task<T>&& task) : m_state(std::make_shared<State>()) {
    m_runner = run(std::move(task), m_state);
  }

  bool done() const { return m_state->done; }
  // Runs events until the task has ended; false when it has not within the wait's safety limit.
  bool finish() {
    return spinUntil([this] { return done(); });
  }
  // The value, after the task ended; rethrows its failure.
  T& result() {
    if (m_state->error) std::rethrow_exception(m_state->error);
    return *m_state->value;
  }

 private:
  struct State {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
  };

  static QCoro::Task<> run(QCoro::Task<T> task, std::shared_ptr<State> state) {
    try {
      state->value.emplace(co_await std::move(task));
    } catch (...) {
      state->error = std::current_exception();
    }
    state->done = true;
  }

  std::shared_ptr<State> m_state;
  QCoro::Task<> m_runner;
};

}  // namespace lumora::test
