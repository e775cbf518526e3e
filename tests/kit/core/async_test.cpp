/*
 * Checks detached coroutines, futures, timeouts, the fake clock and broadcast streams by what a
 * caller can observe. Coroutines are started with detached or await, and drainEvents or spinUntil
 * then gives them the chance to go on. The tests therefore take a step, such as completing a
 * future or advancing the clock, and let events run before they look at a coroutine's result. Fake
 * clock timers and streams need no such pause: their callbacks have run by the time advance or add
 * returns.
 */
#include "kit/async.h"
#include "kit/clock.h"
#include "kit/stream.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace std::chrono_literals;

TEST(Async, DetachedWorkRunsToItsEndAndEscapedFailuresAreReported) {
  QStringList reports;
  // The handler writes into the local list, so the earlier handler must be back in place before
  // that list goes out of scope.
  auto previous = setDetachedFailureHandler(
      [&](const QString& tag, const QString& what) { reports << tag + ": " + what; });
  bool finished = false;
  // Coroutine lambdas take what they use as parameters: captures die with the temporary lambda.
  detached([](bool* done) -> QCoro::Task<> {
    co_await delay(1ms);
    *done = true;
  }(&finished));
  detached(
      []() -> QCoro::Task<int> {
        co_await delay(1ms);
        throw std::runtime_error("disk full");
      }(),
      "Backup");
  ASSERT_TRUE(lumora::test::spinUntil([&] { return finished && !reports.isEmpty(); }));
  EXPECT_EQ(reports, QStringList{"Backup: disk full"});
  setDetachedFailureHandler(previous);
}

TEST(Async, FutureIsAwaitableBeforeAndAfterCompletion) {
  // Copies of a Future share one outcome: both waiters get their own copy, and the single complete
  // below wakes them both.
  Future<QString> f;
  QStringList seen;
  auto waiter = [](Future<QString> fut, QStringList* out) -> QCoro::Task<> { out->push_back(co_await fut); };
  detached(waiter(f, &seen));
  detached(waiter(f, &seen));
  lumora::test::drainEvents();
  EXPECT_TRUE(seen.isEmpty());
  f.complete("profile");
  f.complete("ignored: a future completes once");
  lumora::test::drainEvents();
  EXPECT_EQ(seen, (QStringList{"profile", "profile"}));
  lumora::test::await(waiter(f, &seen));  // already complete: resumes at once
  EXPECT_EQ(seen.size(), 3);
}

TEST(Async, FailedFutureRethrowsToEveryAwaiter) {
  Future<int> f;
  // Fails before anyone waits, so the exception has to be kept and thrown at the later co_await.
  f.fail(std::make_exception_ptr(std::runtime_error("denied")));
  auto get = [](Future<int> fut) -> QCoro::Task<QString> {
    try {
      co_await fut;
      co_return "no error";
    } catch (const std::exception& e) {
      co_return QString(e.what());
    }
  };
  EXPECT_EQ(lumora::test::await(get(f)), "denied");
}

TEST(Async, TimeoutGivesUpWaitingButLeavesTheWorkRunning) {
  ScopedFakeClock fake;
  Future<int> work;
  // The outer optional says whether the coroutine has finished, the inner one is the answer of
  // withTimeout, empty after a timeout.
  std::optional<std::optional<int>> outcome;
  detached([](Future<int> w, std::optional<std::optional<int>>* out) -> QCoro::Task<> {
    *out = co_await withTimeout(w, 8s);
  }(work, &outcome));
  lumora::test::drainEvents();
  // Stops one millisecond short of the 8 s limit; the next advance of 1 ms reaches it exactly.
  fake.clock.advance(7999ms);
  lumora::test::drainEvents();
  EXPECT_FALSE(outcome.has_value());
  fake.clock.advance(1ms);
  lumora::test::drainEvents();
  ASSERT_TRUE(outcome.has_value());
  EXPECT_FALSE(outcome->has_value());  // timed out

  // The late result is still there for whoever keeps the future.
  work.complete(7);
  EXPECT_EQ(lumora::test::await([](Future<int> w) -> QCoro::Task<int> { co_return co_await w; }(work)), 7);
}

TEST(Async, TimeoutReturnsTheResultWhenWorkWinsAndCancelsItsTimer) {
  ScopedFakeClock fake;
  Future<int> work;
  std::optional<std::optional<int>> outcome;
  detached([](Future<int> w, std::optional<std::optional<int>>* out) -> QCoro::Task<> {
    *out = co_await withTimeout(w, 6s);
  }(work, &outcome));
  lumora::test::drainEvents();
  work.complete(3);
  // The fake clock is never advanced here, so only the finished work can end the wait.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(**outcome, 3);
  // With the clock standing still, a timer left behind would still be counted.
  EXPECT_EQ(fake.clock.pendingTimers(), 0);
}

TEST(FakeClock, FiresTimersInTimeOrderWhileAdvancing) {
  FakeClock clock;
  std::vector<QString> fired;
  auto a = clock.singleShot(500ms, [&] { fired.push_back("a500"); });
  // The label is the clock's time in milliseconds, cut to its last five digits. The order over 600
  // ms is periodic at 200, c300, periodic at 400, a500, periodic at 600: five entries, with c300
  // at index 1 and a500 at index 3.
  auto b = clock.periodic(200ms,
                          [&] { fired.push_back(QString("p%1").arg((clock.nowMicros() / 1000) % 100000)); });
  auto c = clock.singleShot(300ms, [&] { fired.push_back("c300"); });
  const qint64 start = clock.nowMicros();
  clock.advance(600ms);
  EXPECT_EQ(clock.nowMicros() - start, 600'000);
  ASSERT_EQ(fired.size(), 5u);
  EXPECT_EQ(fired[1], "c300");
  EXPECT_EQ(fired[3], "a500");
  b.cancel();
  clock.advance(1000ms);
  EXPECT_EQ(fired.size(), 5u);
}

TEST(FakeClock, DroppedHandleCancelsAndReleasedHandleKeepsRunning) {
  FakeClock clock;
  int n = 0;
  {
    // The handle dies at the closing brace, before the clock moves. Had its timer fired as well, n
    // would be 11 instead of 10.
    auto t = clock.singleShot(10ms, [&] { ++n; });
  }
  clock.singleShot(10ms, [&] { n += 10; }).release();
  clock.advance(20ms);
  EXPECT_EQ(n, 10);
}

TEST(Stream, RunsOnlyWhileListenedAndStopsWithContext) {
  int started = 0, stopped = 0;
  // The first callback runs when the first listener arrives, the second when the last one has
  // gone.
  BroadcastStream<int> s([&] { ++started; }, [&] { ++stopped; });
  std::vector<int> got1, got2;
  {
    auto sub1 = s.listen([&](const int& v) { got1.push_back(v); });
    auto sub2 = s.listen([&](const int& v) { got2.push_back(v); });
    EXPECT_EQ(started, 1);
    s.add(1);
    sub2.cancel();
    s.add(2);
    EXPECT_EQ(stopped, 0);
  }
  EXPECT_EQ(stopped, 1);
  s.add(3);
  EXPECT_EQ(got1, (std::vector<int>{1, 2}));
  EXPECT_EQ(got2, (std::vector<int>{1}));

  // On the heap so that the test decides when the context dies; its deletion must end the
  // subscription, with no handle kept.
  auto* screen = new QObject;
  std::vector<int> got3;
  s.listen(screen, [&](const int& v) { got3.push_back(v); });
  EXPECT_EQ(started, 2);
  s.add(4);
  delete screen;
  EXPECT_EQ(stopped, 2);
  s.add(5);
  EXPECT_EQ(got3, (std::vector<int>{4}));
}

TEST(Stream, ListenerMayCancelItselfWhileCalled) {
  BroadcastStream<int> s;
  // Declared ahead of listen so that the callback can reach it; it holds the real subscription
  // before the first add.
  Subscription sub;
  int calls = 0;
  sub = s.listen([&](const int&) {
    ++calls;
    sub.cancel();
  });
  s.add(1);
  s.add(2);
  EXPECT_EQ(calls, 1);
}
