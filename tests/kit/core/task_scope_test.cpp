#include "kit/task_scope.h"

#include "kit/async.h"
#include "kit/clock.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kit;
using namespace std::chrono_literals;

namespace {

// A service in the shape the scope is for: background work that writes into the service after it
// waited, and the scope as the last member.
class Refresher {
 public:
  void refreshLater(Future<int> answer) { m_tasks.spawn(refresh(m_tasks.alive(), this, answer), "Refresher"); }
  void failLater(Future<int> answer) {
    m_tasks.spawn(
        [](Future<int> a) -> QCoro::Task<> {
          co_await a;
          throw std::runtime_error("quota exceeded");
        }(answer),
        "Refresher");
  }

  std::vector<int> seen;  // freed with the service: an orphaned task that wrote here would be caught by ASan
  const TaskScope& tasks() const { return m_tasks; }

 private:
  static QCoro::Task<> refresh(Alive alive, Refresher* self, Future<int> answer) {
    const int value = co_await answer;
    if (!alive) co_return;
    self->seen.push_back(value);
  }

  TaskScope m_tasks;
};

}  // namespace

TEST(Alive, EndsWithItsLifetimeAndCopiesShareTheAnswer) {
  EXPECT_FALSE(Alive());  // a default token belongs to nobody
  auto life = std::make_unique<Lifetime>();
  const Alive a = life->alive();
  const Alive copy = a;
  EXPECT_TRUE(a);
  EXPECT_TRUE(copy);
  life->end();
  EXPECT_FALSE(a);
  EXPECT_FALSE(copy);
  EXPECT_FALSE(life->alive());  // asked after the end

  auto other = std::make_unique<Lifetime>();
  const Alive b = other->alive();
  other.reset();
  EXPECT_FALSE(b);
}

TEST(TaskScope, CountsItsTasksUntilTheyEnd) {
  Refresher service;
  Future<int> first, second;
  service.refreshLater(first);
  service.refreshLater(second);
  EXPECT_EQ(service.tasks().running(), 2);
  EXPECT_GE(TaskScope::runningInAnyScope(), 2);
  first.complete(1);
  ASSERT_TRUE(lumora::test::spinUntil([&] { return service.tasks().running() == 1; }));
  second.complete(2);
  ASSERT_TRUE(lumora::test::spinUntil([&] { return service.tasks().idle(); }));
  EXPECT_EQ(service.seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(TaskScope::runningInAnyScope(), 0);

  // A task that needed no wait is over before spawn returns.
  Future<int> ready;
  ready.complete(3);
  service.refreshLater(ready);
  EXPECT_TRUE(service.tasks().idle());
  EXPECT_EQ(service.seen.back(), 3);
}

TEST(TaskScope, ReportsAnEscapedFailureUnderItsTagAndStillCountsItDone) {
  QStringList reports;
  auto previous = setDetachedFailureHandler(
      [&](const QString& tag, const QString& what) { reports << tag + ": " + what; });
  Refresher service;
  Future<int> answer;
  service.failLater(answer);
  answer.complete(0);
  ASSERT_TRUE(lumora::test::spinUntil([&] { return service.tasks().idle(); }));
  EXPECT_EQ(reports, QStringList{"Refresher: quota exceeded"});
  setDetachedFailureHandler(previous);
}

TEST(TaskScope, ATaskOrphanedByItsOwnersEndRunsOnAndTouchesNothing) {
  Future<int> answer;
  auto service = std::make_unique<Refresher>();
  service->refreshLater(answer);
  service.reset();
  EXPECT_EQ(TaskScope::runningInAnyScope(), 1);  // still waiting: whatever it waits on must outlive it
  answer.complete(5);
  ASSERT_TRUE(lumora::test::spinUntil([] { return TaskScope::runningInAnyScope() == 0; }));
}
