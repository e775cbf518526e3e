/*
 * Checks how a ProviderContainer creates, shares, recomputes and disposes the values that
 * providers describe. The providers are constants at file scope, while their values belong to the
 * container that is read, so each test builds its own container. Creators and dispose callbacks
 * leave their traces in global counters, which the tests compare with the number of reads. The
 * asynchronous providers start in the loading state and need the event loop to run before they
 * hold a value or an error.
 */
#include "kit/provider.h"
#include "kit/settled_value.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

struct Counter {
  int value = 0;
};

// Starts at 0, as the first read of doubledProvider shows. Changes go through setState, which is
// how watchers and listeners hear of them.
class CountNotifier : public Notifier<int> {
 public:
  void increment() { setState(state() + 1); }
};

// Global because the creators below capture nothing. SetUp resets this counter and the dispose
// list, so neither carries over from one test to the next.
int g_created = 0;
std::vector<QString> g_disposed;

const Provider<Counter> counterProvider{"counter", [](Ref& ref) {
                                          ++g_created;
                                          ref.onDispose([] { g_disposed.push_back("counter"); });
                                          return std::make_shared<Counter>(Counter{41});
                                        }};

const Provider<CountNotifier> countProvider{"count", [](Ref&) { return std::make_shared<CountNotifier>(); }};

// Derived: doubles the notifier's state and recomputes when it changes.
const Provider<int> doubledProvider{"doubled", [](Ref& ref) {
                                      ++g_created;
                                      ref.onDispose([] { g_disposed.push_back("doubled"); });
                                      return std::make_shared<int>(ref.watch(countProvider).state() * 2);
                                    }};

// Reads without watching: keeps its first value.
const Provider<int> snapshotProvider{
    "snapshot", [](Ref& ref) { return std::make_shared<int>(ref.read(countProvider).state()); }};

const Family<QString, QString> greetingFamily{"greeting", [](Ref&, const QString& name) {
                                                ++g_created;
                                                return std::make_shared<QString>("hello " + name);
                                              }};

const Provider<int> selfProvider{"self", [](Ref& ref) -> std::shared_ptr<int> {
                                   extern const Provider<int> selfProvider;
                                   // Asks for its own value while that value is still being made,
                                   // so the container has to notice the cycle instead of
                                   // recursing.
                                   return std::make_shared<int>(ref.read(selfProvider));
                                 }};

// The return type is spelled out because a body that only throws would be deduced as void.
const Provider<int> failingProvider{
    "failing", [](Ref&) -> std::shared_ptr<int> { throw std::runtime_error("no value today"); }};

class ProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_created = 0;
    g_disposed.clear();
  }
};

}  // namespace

TEST_F(ProviderTest, CreatesLazilyAndOnce) {
  ProviderContainer c;
  EXPECT_EQ(g_created, 0);
  EXPECT_EQ(c.read(counterProvider).value, 41);
  // read gives a reference to the stored object, so the 7 written here is what the next read
  // finds.
  c.read(counterProvider).value = 7;
  EXPECT_EQ(c.read(counterProvider).value, 7);
  EXPECT_EQ(g_created, 1);
}

TEST_F(ProviderTest, FamiliesAreKeyedByArgument) {
  ProviderContainer c;
  EXPECT_EQ(c.read(greetingFamily, QString("asha")), "hello asha");
  EXPECT_EQ(c.read(greetingFamily, QString("ravi")), "hello ravi");
  EXPECT_EQ(c.read(greetingFamily, QString("asha")), "hello asha");
  // Three reads but two different names: the second "asha" reuses the first value.
  EXPECT_EQ(g_created, 2);
}

TEST_F(ProviderTest, DerivedProviderRecomputesWhenWatchedNotifierChanges) {
  ProviderContainer c;
  EXPECT_EQ(c.read(doubledProvider), 0);
  EXPECT_EQ(c.read(snapshotProvider), 0);
  int heard = 0;
  QObject context;
  c.listen(doubledProvider, &context, [&] { ++heard; });
  c.read(countProvider).increment();
  // The listener has already run when increment returns; no event loop turn is needed.
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(c.read(doubledProvider), 2);
  EXPECT_EQ(c.read(snapshotProvider), 0);  // read, not watched
  // Recomputing disposes the old value first-hand, while the container still lives: the count went
  // from 0 to 1, and the doubled value was replaced once.
  EXPECT_EQ(std::count(g_disposed.begin(), g_disposed.end(), "doubled"), 1);
}

TEST_F(ProviderTest, ListenStopsWithItsContext) {
  ProviderContainer c;
  int heard = 0;
  {
    // The context dies at the end of this block, so of the two increments only the one inside is
    // heard.
    QObject context;
    c.listen(countProvider, &context, [&] { ++heard; });
    c.read(countProvider).increment();
  }
  c.read(countProvider).increment();
  EXPECT_EQ(heard, 1);
}

TEST_F(ProviderTest, OverrideReplacesProvider) {
  ProviderContainer c({counterProvider.overrideWithValue(std::make_shared<Counter>(Counter{99}))});
  EXPECT_EQ(c.read(counterProvider).value, 99);
  // An override with a ready value bypasses the provider's own creator altogether.
  EXPECT_EQ(g_created, 0);

  ProviderContainer d({greetingFamily.overrideWith(
      [](Ref&, const QString& n) { return std::make_shared<QString>("fake " + n); })});
  EXPECT_EQ(d.read(greetingFamily, QString("x")), "fake x");
}

TEST_F(ProviderTest, DisposesInReverseOrderOfCreation) {
  {
    ProviderContainer c;
    c.read(counterProvider);
    // This read also creates countProvider, which registers no dispose callback, so the list ends
    // with two names and not three.
    c.read(doubledProvider);
  }
  ASSERT_EQ(g_disposed.size(), 2u);
  EXPECT_EQ(g_disposed[0], "doubled");
  EXPECT_EQ(g_disposed[1], "counter");
}

TEST_F(ProviderTest, CycleAndFailureAreErrorsNotHangs) {
  ProviderContainer c;
  EXPECT_THROW(c.read(selfProvider), std::logic_error);
  EXPECT_THROW(c.read(failingProvider), std::runtime_error);
  // A failed creation is retried on the next read, not cached.
  EXPECT_THROW(c.read(failingProvider), std::runtime_error);
  // Neither the cycle nor the failure may leave a half-made entry behind.
  EXPECT_EQ(c.size(), 0);
}

TEST_F(ProviderTest, InvalidateRecreates) {
  ProviderContainer c;
  c.read(counterProvider).value = 5;
  c.invalidate(counterProvider);
  // The 5 went with the discarded value; the creator ran a second time and gave 41 again.
  EXPECT_EQ(c.read(counterProvider).value, 41);
  EXPECT_EQ(g_created, 2);
}

namespace {
struct Worker {
  int starts = 0;
};
int g_workStarted = 0;
// A value-less provider: reading it starts long-lived work owned by the container.
const Provider<Worker> backgroundProvider{"background", [](Ref& ref) {
                                            ++g_workStarted;
                                            auto w = std::make_shared<Worker>();
                                            // Dropping a TimerHandle cancels its timer, so the
                                            // dispose callback shares ownership of the handle and
                                            // keeps the timer running until the container lets go
                                            // of the value.
                                            auto timer =
                                                std::make_shared<TimerHandle>(Clock::instance().periodic(
                                                    std::chrono::seconds(20), [w] { ++w->starts; }));
                                            ref.onDispose([timer] { timer->cancel(); });
                                            return w;
                                          }};
}  // namespace

TEST_F(ProviderTest, ValueLessProviderStartsWorkOnceAndStopsOnDispose) {
  // Must be in place before the first read, since the creator asks Clock::instance() for its timer
  // at that moment.
  ScopedFakeClock fake;
  g_workStarted = 0;
  auto c = std::make_unique<ProviderContainer>();
  c->read(backgroundProvider);
  c->read(backgroundProvider);
  EXPECT_EQ(g_workStarted, 1);
  fake.clock.advance(std::chrono::seconds(60));
  // A period of 20 s fits three times into 60 s.
  EXPECT_EQ(c->read(backgroundProvider).starts, 3);
  // Destroys the container while the fake clock is still there to show that the timer was
  // cancelled.
  c.reset();
  EXPECT_EQ(fake.clock.pendingTimers(), 0);
}

namespace {
const Provider<AsyncNotifier<int>> answerProvider =
    futureProvider<int>("answer", [](Ref&) -> QCoro::Task<int> {
      co_await kit::delay(std::chrono::milliseconds(1));
      co_return 42;
    });
const Provider<AsyncNotifier<int>> brokenProvider =
    futureProvider<int>("broken", [](Ref&) -> QCoro::Task<int> {
      co_await kit::delay(std::chrono::milliseconds(1));
      throw std::runtime_error("server said no");
    });
}  // namespace

TEST_F(ProviderTest, FutureProviderGoesFromLoadingToDataOrError) {
  ProviderContainer c;
  auto& answer = c.read(answerProvider);
  auto& broken = c.read(brokenProvider);
  // The creator is suspended in its delay and the event loop has not run yet, so the state cannot
  // have settled.
  EXPECT_TRUE(answer.state().isLoading());
  // Both were read before this wait, so the two pieces of work run side by side and one wait
  // covers them.
  ASSERT_TRUE(
      lumora::test::spinUntil([&] { return !answer.state().isLoading() && !broken.state().isLoading(); }));
  ASSERT_TRUE(answer.state().hasValue());
  EXPECT_EQ(*answer.state().value(), 42);
  EXPECT_TRUE(broken.state().hasError());
  EXPECT_EQ(broken.state().errorMessage(), "server said no");
}

namespace {
// Echoes its optional key, failing for one; counts its runs.
int g_echoRuns = 0;
const Family<AsyncNotifier<QString>, std::optional<QString>> echoFamily =
    futureFamily<QString, std::optional<QString>>(
        "echo", [](Ref&, std::optional<QString> key) -> QCoro::Task<QString> {
          ++g_echoRuns;
          co_await kit::delay(std::chrono::milliseconds(1));
          // An optional without a value never equals a text, so the none key passes this test.
          if (key == QStringLiteral("bad")) throw std::runtime_error("bad key");
          co_return key ? QStringLiteral("text:") + *key : QStringLiteral("none");
        });
}  // namespace

TEST_F(ProviderTest, FutureFamilyKeepsOneOutcomePerKeyAndTellsNoneFromTheEmptyText) {
  g_echoRuns = 0;
  ProviderContainer c;
  const std::optional<QString> none;
  // An optional that does hold a value, namely an empty text. It must be a different key from
  // none: one gives "text:", the other "none".
  const std::optional<QString> empty = QString();
  const std::optional<QString> bad = QStringLiteral("bad");
  auto& forNone = c.read(echoFamily, none);
  auto& forEmpty = c.read(echoFamily, empty);
  auto& forBad = c.read(echoFamily, bad);
  EXPECT_NE(&forNone, &forEmpty);
  ASSERT_TRUE(lumora::test::spinUntil([&] {
    return !forNone.state().isLoading() && !forEmpty.state().isLoading() && !forBad.state().isLoading();
  }));
  EXPECT_EQ(forNone.state().valueOr({}), "none");
  EXPECT_EQ(forEmpty.state().valueOr({}), "text:");
  EXPECT_EQ(forBad.state().errorMessage(), "bad key");
  // Read again: kept, not run again.
  EXPECT_EQ(&c.read(echoFamily, none), &forNone);
  // Three keys, three runs; the fourth read found the outcome already kept.
  EXPECT_EQ(g_echoRuns, 3);
}

TEST_F(ProviderTest, SettledValueWaitsForAFutureProviderAndRethrowsItsFailure) {
  ProviderContainer c;
  auto& answer = c.read(answerProvider);
  // Makes sure that the first await really has something to wait for.
  ASSERT_TRUE(answer.state().isLoading());
  EXPECT_EQ(lumora::test::await(settledValue(answer)), 42);
  // Settled already: at once.
  EXPECT_EQ(lumora::test::await(settledValue(answer)), 42);
  try {
    lumora::test::await(settledValue(c.read(brokenProvider)));
    // Reached only if the await returned normally, which would mean the failure was swallowed.
    ADD_FAILURE() << "a failed provider gave a value";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "server said no");
  }
}
