/*
 * Checks how HEAD requests to a set of probe addresses decide whether the internet is reachable.
 * Single checks are awaited through checkNow, with loopback servers that answer, stall or hang up.
 * The stream tests add a fake clock and a fake connectivity source: listening starts a check, a
 * finished check arms a timer for the next while someone listens, and the test moves the clock by
 * hand while the requests take real time. The last group goes through the providers, where the
 * stream value and NetworkInfo share one checker.
 */
#include "core/network/internet_connection_checker.h"
#include "core/network/network_info.h"
#include "kit/clock.h"
#include "kit/task_scope.h"
#include "network_fixture.h"
#include "support/http_test_server.h"
#include "support/test_util.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using lumora::test::HttpReply;
using lumora::test::HttpRequestRecord;
using lumora::test::HttpTestServer;
using lumora::test::NetworkContainer;

namespace {

// A probe address that answers every HEAD with a status the test can change.
struct ProbeServer {
  // The handler holds its own reference to the reply and copies it for each request, so a change
  // made through status applies from the next request on.
  explicit ProbeServer(int initialStatus = 200) : status(std::make_shared<HttpReply>()) {
    status->status = initialStatus;
    status->contentType = "text/plain";
    auto reply = status;
    server.setHandler([reply](const HttpRequestRecord&) { return *reply; });
  }
  QString url() const { return server.baseUrl() + QStringLiteral("/probe"); }
  int hits() const { return static_cast<int>(server.requests().size()); }

  std::shared_ptr<HttpReply> status;
  HttpTestServer server;
};

InternetConnectionChecker::Options optionsFor(const std::vector<ProbeServer*>& servers) {
  InternetConnectionChecker::Options options;
  for (ProbeServer* s : servers) options.addresses << QUrl(s->url());
  return options;
}

// One address's behaviour in a check.
struct Answer {
  // Filled by position in the table below: {200, true} is a server set to 200 that hangs up, while
  // {503} answers without delay.
  int status = 200;
  bool hangUp = false;
  int delayMs = 0;
};

struct CheckCase {
  const char* name;
  std::vector<Answer> answers;
  InternetStatus expected;
};

class ReachabilityCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ReachabilityCheck, OneAnswerOf200DecidesConnected) {
  const CheckCase& c = GetParam();
  // Owned through pointers so that the addresses in raw stay valid when the vector grows.
  std::vector<std::unique_ptr<ProbeServer>> servers;
  std::vector<ProbeServer*> raw;
  for (const Answer& a : c.answers) {
    servers.push_back(std::make_unique<ProbeServer>(a.status));
    servers.back()->status->hangUp = a.hangUp;
    servers.back()->status->delayMs = a.delayMs;
    raw.push_back(servers.back().get());
  }
  InternetConnectionChecker checker(optionsFor(raw), nullptr);
  EXPECT_EQ(lumora::test::await(checker.checkNow()), c.expected);
  for (ProbeServer* s : raw) {
    // The transport may retry a connection dropped before any answer, so at least once.
    ASSERT_GE(s->hits(), 1) << c.name;
    EXPECT_EQ(s->server.requests().front().method, "HEAD");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReachabilityCheck,
    ::testing::Values(CheckCase{"one 200", {{200}}, InternetStatus::connected},
                      CheckCase{"a failure beside a 200", {{503}, {200}}, InternetStatus::connected},
                      CheckCase{"a hang-up beside a 200", {{200, true}, {200}}, InternetStatus::connected},
                      // Only 200 counts: a redirect-less 204 or a 404 is not the internet answering.
                      CheckCase{"no 200 at all", {{204}, {404}, {500}}, InternetStatus::disconnected},
                      CheckCase{"all hang up", {{200, true}, {200, true}}, InternetStatus::disconnected}),
    [](const ::testing::TestParamInfo<CheckCase>& info) {
      std::string n = info.param.name;
      // Test names may hold only letters, digits and underscores, so "one 200" becomes one_200.
      // The cast matters because isalnum is undefined for negative char values.
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(ReachabilityCheckTest, FirstSuccessAnswersWithoutWaitingForTheSlowOnes) {
  ProbeServer slow(200);
  // The slow server comes first in the list. Asking the addresses one after the other would take
  // at least 1500 ms, over the 1000 ms allowed below, so the requests have to run side by side.
  slow.status->delayMs = 1500;
  ProbeServer fast(200);
  InternetConnectionChecker checker(optionsFor({&slow, &fast}), nullptr);
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(lumora::test::await(checker.checkNow()), InternetStatus::connected);
  EXPECT_LT(t.elapsed(), 1000);
}

TEST(ReachabilityCheckTest, AnAddressThatDoesNotAnswerInTimeCountsAsFailed) {
  ProbeServer silent(200);
  silent.status->delayMs = 3000;
  auto options = optionsFor({&silent});
  options.timeout = 300ms;
  InternetConnectionChecker checker(options, nullptr);
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(lumora::test::await(checker.checkNow()), InternetStatus::disconnected);
  EXPECT_LT(t.elapsed(), 2000);
}

TEST(ReachabilityCheckTest, UnreachableAndMissingAddressesNeverFail) {
  // With no addresses nothing can answer 200, so the result is disconnected rather than an error
  // or an endless wait.
  InternetConnectionChecker none({}, nullptr);
  EXPECT_EQ(lumora::test::await(none.checkNow()), InternetStatus::disconnected);

  // A port nobody listens on: the connection is refused.
  quint16 closedPort = 0;
  {
    HttpTestServer gone;
    closedPort = gone.port();
  }
  InternetConnectionChecker::Options options;
  options.addresses << QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort));
  InternetConnectionChecker refused(options, nullptr);
  EXPECT_EQ(lumora::test::await(refused.checkNow()), InternetStatus::disconnected);
}

// The status stream on a fake clock: the test moves time, the network stays real (loopback).
class ReachabilityStream : public ::testing::Test {
 protected:
  void listen() {
    sub = checker.onStatusChange().listen([this](const InternetStatus& s) { seen.push_back(s); });
    waitForCheck();
  }
  // A finished check (while listened to) leaves exactly its next check pending on the clock.
  void waitForCheck() {
    // The count is 0 while a check runs and returns to 1 when the next one is armed. If the clock
    // has not reached the timer yet, the count is already 1 and no new check is awaited.
    ASSERT_TRUE(lumora::test::spinUntil([&] { return fake.clock.pendingTimers() == 1; }));
    lumora::test::drainEvents();
  }
  void advance(std::chrono::milliseconds by) {
    fake.clock.advance(by);
    waitForCheck();
  }

  // The order of these members matters: the fake clock is in place before the checker is built,
  // and server and os exist before the checker and are destroyed after it.
  kit::ScopedFakeClock fake;
  ProbeServer server{200};
  lumora::test::FakeConnectivity os;
  InternetConnectionChecker checker{optionsFor({&server}), &os};
  std::vector<InternetStatus> seen;
  kit::Subscription sub;
};

TEST_F(ReachabilityStream, ChecksAtSubscribeThenEveryTenSecondsAndEmitsOnlyChanges) {
  listen();
  EXPECT_EQ(seen, std::vector<InternetStatus>{InternetStatus::connected});
  EXPECT_EQ(server.hits(), 1);

  // One millisecond short of the period, then exactly 10000 ms: the timer fires only at the second
  // step.
  advance(9999ms);
  EXPECT_EQ(server.hits(), 1);
  advance(1ms);
  EXPECT_EQ(server.hits(), 2);
  EXPECT_EQ(seen.size(), 1u) << "the same status again is not emitted";

  server.status->status = 503;
  advance(10s);
  EXPECT_EQ(server.hits(), 3);
  EXPECT_EQ(seen, (std::vector<InternetStatus>{InternetStatus::connected, InternetStatus::disconnected}));
  EXPECT_EQ(checker.lastStatus(), InternetStatus::disconnected);

  advance(10s);
  EXPECT_EQ(server.hits(), 4);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ReachabilityStream, AnOperatingSystemChangeChecksAtOnceAndRestartsThePeriod) {
  listen();
  advance(6s);
  // Set before the change is reported, because the change starts its check straight away.
  server.status->status = 500;
  os.change({engine::ConnectionKind::none});
  EXPECT_EQ(fake.clock.pendingTimers(), 0) << "the change's check replaces the waiting one";
  waitForCheck();
  EXPECT_EQ(server.hits(), 2);
  EXPECT_EQ(seen.back(), InternetStatus::disconnected);

  // The next periodic check is 10 s after the one the change caused, not after the first.
  advance(4s);
  EXPECT_EQ(server.hits(), 2);
  // Times on the clock: first check at 0, change at 6 s, nothing at 10 s, next check at 16 s.
  advance(6s);
  EXPECT_EQ(server.hits(), 3);
}

TEST_F(ReachabilityStream, LastListenerLeavingStopsChecksAndForgetsTheStatus) {
  listen();
  kit::Subscription second = checker.onStatusChange().listen([](const InternetStatus&) {});
  lumora::test::drainEvents();
  EXPECT_EQ(server.hits(), 1) << "a second listener does not start a second round";

  sub.cancel();
  advance(10s);
  EXPECT_EQ(server.hits(), 2) << "still listened to by the second";

  second.cancel();
  // Forgetting the last status is what lets the later subscriber below be told connected again.
  EXPECT_FALSE(checker.lastStatus().has_value());
  EXPECT_EQ(fake.clock.pendingTimers(), 0);
  os.change({engine::ConnectionKind::ethernet});
  // Moves the clock directly; the advance helper would wait for a pending timer that must not
  // exist here.
  fake.clock.advance(60s);
  lumora::test::drainEvents();
  EXPECT_TRUE(checker.backgroundTasks().idle()) << "nothing checks once nobody listens";
  EXPECT_EQ(server.hits(), 2);

  // A new subscription hears the first result again, though it did not change.
  seen.clear();
  listen();
  EXPECT_EQ(seen, std::vector<InternetStatus>{InternetStatus::connected});
}

TEST_F(ReachabilityStream, ACheckLandingAfterTheListenerLeftEmitsNothing) {
  // The reply is held back for 300 ms of real time, which leaves room to cancel after the request
  // has arrived and before its answer.
  server.status->delayMs = 300;
  sub = checker.onStatusChange().listen([this](const InternetStatus& s) { seen.push_back(s); });
  ASSERT_TRUE(lumora::test::spinUntil([&] { return server.hits() == 1; }));
  sub.cancel();
  ASSERT_TRUE(lumora::test::spinUntil([&] { return checker.backgroundTasks().idle(); }));  // it has landed
  EXPECT_TRUE(seen.empty());
  // A check that lands without a listener must not arm the next one.
  EXPECT_EQ(fake.clock.pendingTimers(), 0);
}

// Through the providers: the app bar's value and the sync services' NetworkInfo.
class ConnectivityProviders : public ::testing::Test {
 protected:
  static DeploymentSettings settingsFor(const ProbeServer& s) {
    DeploymentSettings settings;
    // Replaces the default public addresses, so these tests stay on loopback.
    settings.reachabilityProbeUrls = QStringList{s.url()};
    return settings;
  }

  kit::ScopedFakeClock fake;
  ProbeServer server{200};
  NetworkContainer net{settingsFor(server)};
};

TEST_F(ConnectivityProviders, StreamValueIsLoadingUntilTheFirstCheckThenFollowsReachability) {
  auto& value = net.container->read(connectivityStreamProvider);
  EXPECT_TRUE(value.state().isLoading());
  ASSERT_TRUE(lumora::test::spinUntil([&] { return value.state().hasValue(); }));
  EXPECT_TRUE(*value.state().value());

  int changes = 0;
  QObject context;
  kit::subscribe(&context, &value, [&] { ++changes; });
  server.status->hangUp = true;
  // One full period passes, so the next regular check meets the hang-up.
  fake.clock.advance(10s);
  ASSERT_TRUE(lumora::test::spinUntil([&] { return changes == 1; }));
  EXPECT_FALSE(*value.state().value());

  server.status->hangUp = false;
  // The clock stays still here: the reported change alone causes the check.
  net.connectivity->change({engine::ConnectionKind::ethernet});
  ASSERT_TRUE(lumora::test::spinUntil([&] { return changes == 2; }));
  EXPECT_TRUE(*value.state().value());
}

// The sync services listen from the start; the app bar's value is read later, after the first check
// has been told. It starts from that check, not from "online".
TEST_F(ConnectivityProviders, AValueReadAfterTheFirstCheckStartsFromIt) {
  server.status->hangUp = true;
  std::vector<InternetStatus> heard;
  // This listener makes the shared checker run its first check before the stream value is read at
  // all.
  kit::Subscription early = net.container->read(networkInfoProvider).onStatusChange().listen(
      [&](const InternetStatus& s) { heard.push_back(s); });
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !heard.empty(); }));
  auto& value = net.container->read(connectivityStreamProvider);
  // Unlike a first read with no earlier check, there is no loading phase.
  ASSERT_TRUE(value.state().hasValue());
  EXPECT_FALSE(*value.state().value());
}

TEST_F(ConnectivityProviders, DisposingTheContainerStopsTheChecks) {
  auto& value = net.container->read(connectivityStreamProvider);
  ASSERT_TRUE(lumora::test::spinUntil([&] { return value.state().hasValue(); }));
  // The NetworkContainer destructor disposes again, so dispose has to accept a second call.
  net.container->dispose();
  EXPECT_EQ(fake.clock.pendingTimers(), 0);
  fake.clock.advance(30s);
  lumora::test::drainEvents();
  EXPECT_EQ(server.hits(), 1);
}

TEST_F(ConnectivityProviders, IsConnectedRunsAFreshCheckEachTime) {
  NetworkInfo& info = net.container->read(networkInfoProvider);
  EXPECT_TRUE(lumora::test::await(info.isConnected()));
  // The clock does not move and nobody listens to the stream, so the second hit comes from the
  // second call itself.
  server.status->status = 404;
  EXPECT_FALSE(lumora::test::await(info.isConnected()));
  EXPECT_EQ(server.hits(), 2);
  // It is the same stream object, so listeners through NetworkInfo and through the checker share
  // one series of checks.
  EXPECT_EQ(&info.onStatusChange(), &net.container->read(internetConnectionCheckerProvider).onStatusChange());
}

TEST(ConnectivityProvidersTest, WithoutAConnectivityPluginTheChecksStillRun) {
  kit::ScopedFakeClock fake;
  ProbeServer server(200);
  DeploymentSettings settings;
  // The second entry is dropped as unusable, which leaves one address, and that one alone decides
  // the value.
  settings.reachabilityProbeUrls = QStringList{server.url(), QStringLiteral("not an address")};
  NetworkContainer net(settings, /*withPlugin=*/false);
  auto& value = net.container->read(connectivityStreamProvider);
  ASSERT_TRUE(lumora::test::spinUntil([&] { return value.state().hasValue(); }));
  EXPECT_TRUE(*value.state().value());
  EXPECT_EQ(net.container->read(internetConnectionCheckerProvider).options().addresses.size(), 1);
}

}  // namespace
