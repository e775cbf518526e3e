#pragma once

#include "kit/alive.h"
#include "kit/async.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace kit {

// Work that nobody awaits, owned by the service that starts it. The service holds the scope as
// its last member and spawns its background tasks through it; each task takes `alive()` by
// value and checks it after every co_await before it touches the service. Destroying the scope
// orphans its tasks: they run on to their end (so nothing they wait for is left dangling) but
// find their token dead and touch nothing. Failures are reported as `detached` reports them.
class TaskScope {
 public:
  TaskScope();
  ~TaskScope();
  TaskScope(const TaskScope&) = delete;
  TaskScope& operator=(const TaskScope&) = delete;

  Alive alive() const { return m_life.alive(); }

  template <class T>
  void spawn(QCoro::Task<T> task, QString tag) {
    _started();
    detached(counted(std::move(task), m_count), std::move(tag));
  }

  // Tasks of this scope not yet ended.
  int running() const { return *m_count; }
  bool idle() const { return *m_count == 0; }
  // Tasks of every scope, live or orphaned, not yet ended: what a test drains before it
  // destroys the things those tasks may still be waiting on.
  static int runningInAnyScope();

 private:
  struct Leave {
    std::shared_ptr<int> count;
    ~Leave();
  };
  template <class T>
  static QCoro::Task<> counted(QCoro::Task<T> task, std::shared_ptr<int> count) {
    const Leave leave{std::move(count)};
    co_await std::move(task);
  }
  void _started();

  std::shared_ptr<int> m_count = std::make_shared<int>(0);
  Lifetime m_life;
};

}  // namespace kit
