/*
 * Checks how the connection kinds and one timed HTTP probe become a network quality snapshot. A
 * test starts a loopback probe server, passes its address through the settings to a
 * NetworkContainer, and awaits the snapshot from the service or its provider. Graded cases use a
 * fake clock that the server's handler moves, so latencies are exact; the stopwatch and time-out
 * tests use real time and allow a margin. Other cases cover no usable transport, a failed probe, a
 * failing connectivity query and the value the provider keeps.
 */
#include "core/logging/app_logger.h"
#include "core/network/network_quality_service.h"
#include "kit/clock.h"
#include "network_fixture.h"
#include "support/http_test_server.h"
#include "support/log_capture.h"
#include "support/test_util.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using engine::ConnectionKind;
using lumora::test::HttpReply;
using lumora::test::HttpRequestRecord;
using lumora::test::HttpTestServer;
using lumora::test::NetworkContainer;

namespace {

// Stands in for the document database: answers the probe with a chosen status after the test's
// clock has moved by a chosen round trip.
class QualityFixture {
 public:
  // The handler captures this and reads clock, roundTripMs and reply at each request, so a test
  // may set them after construction but must not move the fixture.
  QualityFixture() {
    server.setHandler([this](const HttpRequestRecord&) {
      // The clock moves while the service is waiting for the reply, so the service measures
      // exactly roundTripMs however long the loopback exchange takes.
      if (clock) clock->advance(std::chrono::milliseconds(roundTripMs));
      return reply;
    });
  }
  DeploymentSettings settings() const {
    DeploymentSettings s;
    s.latencyProbeUrl = server.baseUrl() +
                        QStringLiteral("/v1/projects/demo/databases/(default)/documents/app_config/latest");
    return s;
  }

  // Null means real time. When set, it must point to a clock that outlives the server.
  kit::FakeClock* clock = nullptr;
  int roundTripMs = 0;
  HttpReply reply{200, "application/json", "{}"};
  // Declared last so that it is destroyed first, before the members its handler reads.
  HttpTestServer server;
};

// Here roundTripMs is both the time the fake clock moves and the latency expected in the snapshot.
struct GradeCase {
  const char* name;
  QList<ConnectionKind> kinds;
  int roundTripMs;
  int status;
  NetworkTransport transport;
  NetworkQualityTier tier;
};

class NetworkQualityGrade : public ::testing::TestWithParam<GradeCase> {};

TEST_P(NetworkQualityGrade, GradesTheTransportAndTheRoundTrip) {
  const GradeCase& c = GetParam();
  // Declared before the probe and the container so that it is destroyed after both; the probe
  // keeps a pointer into it.
  kit::ScopedFakeClock fake;
  QualityFixture probe;
  probe.clock = &fake.clock;
  probe.roundTripMs = c.roundTripMs;
  probe.reply.status = c.status;
  NetworkContainer net(probe.settings());
  net.connectivity->kinds = c.kinds;

  const NetworkQualitySnapshot snap =
      lumora::test::await(net.container->read(networkQualityServiceProvider).currentSnapshot());
  EXPECT_EQ(toString(snap.transport).toStdString(), toString(c.transport).toStdString());
  EXPECT_EQ(toString(snap.qualityTier).toStdString(), toString(c.tier).toStdString());
  EXPECT_EQ(snap.latencyMs, std::optional<int>(c.roundTripMs));
  // One probe per snapshot: a second request would move the clock again and change the measured
  // time.
  ASSERT_EQ(probe.server.requests().size(), 1);
  EXPECT_EQ(probe.server.requests().front().method, "GET");
  EXPECT_EQ(probe.server.requests().front().path,
            QStringLiteral("/v1/projects/demo/databases/(default)/documents/app_config/latest"));
}

// Neighbouring values fix the limits: on wifi, below 300 ms is excellent, 300 to 799 good, 800 to
// 1999 poor, and 2000 or more very poor. The same 120 ms that is excellent on wifi is only good on
// mobile. With several kinds, ethernet comes before wifi and wifi before mobile, even when the
// winner is listed last.
INSTANTIATE_TEST_SUITE_P(
    Latencies, NetworkQualityGrade,
    ::testing::Values(
        GradeCase{"wifi_299",
                  {ConnectionKind::wifi},
                  299,
                  200,
                  NetworkTransport::wifi,
                  NetworkQualityTier::excellent},
        GradeCase{
            "wifi_300", {ConnectionKind::wifi}, 300, 200, NetworkTransport::wifi, NetworkQualityTier::good},
        GradeCase{
            "wifi_799", {ConnectionKind::wifi}, 799, 200, NetworkTransport::wifi, NetworkQualityTier::good},
        GradeCase{
            "wifi_800", {ConnectionKind::wifi}, 800, 200, NetworkTransport::wifi, NetworkQualityTier::poor},
        GradeCase{
            "wifi_1999", {ConnectionKind::wifi}, 1999, 200, NetworkTransport::wifi, NetworkQualityTier::poor},
        GradeCase{"wifi_2000",
                  {ConnectionKind::wifi},
                  2000,
                  200,
                  NetworkTransport::wifi,
                  NetworkQualityTier::veryPoor},
        GradeCase{"wifi_120",
                  {ConnectionKind::wifi},
                  120,
                  200,
                  NetworkTransport::wifi,
                  NetworkQualityTier::excellent},
        GradeCase{"mobile_120_never_excellent",
                  {ConnectionKind::mobile},
                  120,
                  200,
                  NetworkTransport::mobile,
                  NetworkQualityTier::good},
        GradeCase{"mobile_900",
                  {ConnectionKind::mobile},
                  900,
                  200,
                  NetworkTransport::mobile,
                  NetworkQualityTier::poor},
        GradeCase{"ethernet_wins_over_wifi",
                  {ConnectionKind::wifi, ConnectionKind::ethernet},
                  50,
                  200,
                  NetworkTransport::ethernet,
                  NetworkQualityTier::excellent},
        GradeCase{"wifi_wins_over_mobile",
                  {ConnectionKind::mobile, ConnectionKind::vpn, ConnectionKind::wifi},
                  50,
                  200,
                  NetworkTransport::wifi,
                  NetworkQualityTier::excellent},
        // The status is not judged: an error page is still a completed round trip.
        GradeCase{"wifi_403_in_250",
                  {ConnectionKind::wifi},
                  250,
                  403,
                  NetworkTransport::wifi,
                  NetworkQualityTier::excellent},
        GradeCase{"wifi_404_in_250",
                  {ConnectionKind::wifi},
                  250,
                  404,
                  NetworkTransport::wifi,
                  NetworkQualityTier::excellent}),
    [](const ::testing::TestParamInfo<GradeCase>& info) { return std::string(info.param.name); });

struct OfflineCase {
  const char* name;
  QList<ConnectionKind> kinds;
};

class NetworkQualityOffline : public ::testing::TestWithParam<OfflineCase> {};

TEST_P(NetworkQualityOffline, NoUsableTransportIsOfflineWithoutARequest) {
  QualityFixture probe;
  NetworkContainer net(probe.settings());
  net.connectivity->kinds = GetParam().kinds;
  const NetworkQualitySnapshot snap =
      lumora::test::await(net.container->read(networkQualityServiceProvider).currentSnapshot());
  // An empty latency, not zero, marks that nothing was measured.
  EXPECT_EQ(snap,
            (NetworkQualitySnapshot{NetworkTransport::none, NetworkQualityTier::offline, std::nullopt}));
  // Gives a request that was started by mistake the chance to arrive before the server is checked.
  lumora::test::drainEvents();
  EXPECT_TRUE(probe.server.requests().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NetworkQualityOffline,
    ::testing::Values(OfflineCase{"vpn_only", {ConnectionKind::vpn}},
                      OfflineCase{"none", {ConnectionKind::none}},
                      OfflineCase{"bluetooth_and_other", {ConnectionKind::bluetooth, ConnectionKind::other}},
                      OfflineCase{"empty_list", {}}),
    [](const ::testing::TestParamInfo<OfflineCase>& info) { return std::string(info.param.name); });

TEST(NetworkQualityServiceTest, ARealRoundTripIsTimedByTheStopwatch) {
  // No fake clock: the loopback server really answers late, past the top grade's 300 ms. Its coarse
  // timer may fire a few per cent early, so the delay keeps clear of the grade boundaries (those run
  // on the fake clock).
  QualityFixture probe;
  NetworkContainer net(probe.settings());
  probe.reply.delayMs = 450;
  const NetworkQualitySnapshot snap =
      lumora::test::await(net.container->read(networkQualityServiceProvider).currentSnapshot());
  EXPECT_EQ(toString(snap.qualityTier).toStdString(), toString(NetworkQualityTier::good).toStdString());
  ASSERT_TRUE(snap.latencyMs.has_value());
  // In whole numbers 450 * 94 / 100 is 423 ms, which still lies well above the 300 ms limit.
  EXPECT_GE(*snap.latencyMs, probe.reply.delayMs * 94 / 100);
}

TEST(NetworkQualityServiceTest, AProbeThatFailsGradesVeryPoorWithoutLatencyAndLogsWhy) {
  QualityFixture probe;
  NetworkContainer net(probe.settings());
  auto& service = net.container->read(networkQualityServiceProvider);
  lumora::test::LogCapture log(AppLogger::instance());

  // The server drops the connection instead of replying. Connectivity still reports wifi, so the
  // transport is kept and only the tier and the latency show the failure.
  probe.reply.hangUp = true;
  const NetworkQualitySnapshot hungUp = lumora::test::await(service.currentSnapshot());
  EXPECT_EQ(hungUp,
            (NetworkQualitySnapshot{NetworkTransport::wifi, NetworkQualityTier::veryPoor, std::nullopt}));
  EXPECT_TRUE(
      log.has(kit::LogLevel::Debug, QStringLiteral("[NetworkQuality] Latency probe failed/timed out: ")));

  // Nobody listens on the probe's port any more: the connection is refused.
  DeploymentSettings gone;
  {
    HttpTestServer closed;
    gone.latencyProbeUrl = closed.baseUrl() + QStringLiteral("/probe");
  }
  // A second container is needed because the probe address comes from the settings given when a
  // container is built.
  NetworkContainer refusedNet(gone);
  const NetworkQualitySnapshot refused =
      lumora::test::await(refusedNet.container->read(networkQualityServiceProvider).currentSnapshot());
  EXPECT_EQ(refused,
            (NetworkQualitySnapshot{NetworkTransport::wifi, NetworkQualityTier::veryPoor, std::nullopt}));
}

TEST(NetworkQualityServiceTest, AnAnswerLaterThanTheProbesTimeOutIsATimeOut) {
  // The service's own limit (4 s) made short, so that the test does not wait it out.
  constexpr std::chrono::milliseconds limit{400};
  QualityFixture probe;
  probe.reply.delayMs = 3000;
  NetworkContainer net(probe.settings());
  // Differs from the fake's default of wifi, so the expected transport shows that the list was
  // really read.
  net.connectivity->kinds = {ConnectionKind::ethernet};
  // Built by hand to pass the short limit. It uses the container's plugin and client, so net has
  // to outlive it.
  const NetworkQualityService service(net.connectivity, net.container->read(apiHttpClientProvider),
                                      probe.settings().latencyProbeAddress(), limit);
  lumora::test::LogCapture log(AppLogger::instance());
  QElapsedTimer t;
  t.start();
  const NetworkQualitySnapshot snap = lumora::test::await(service.currentSnapshot());
  EXPECT_GE(t.elapsed(), limit.count() * 92 / 100);  // a coarse timer may fire a little early
  // The ceiling is 1900 ms, below the server's 3000 ms delay, so staying under it proves the
  // service gave up before the answer came.
  EXPECT_LT(t.elapsed(), limit.count() + 1500);
  EXPECT_EQ(snap,
            (NetworkQualitySnapshot{NetworkTransport::ethernet, NetworkQualityTier::veryPoor, std::nullopt}));
  EXPECT_TRUE(
      log.has(kit::LogLevel::Debug, QStringLiteral("[NetworkQuality] Latency probe failed/timed out: ")));
}

TEST(NetworkQualityServiceTest, SnapshotProviderComputesOnceAndKeepsTheValue) {
  kit::ScopedFakeClock fake;
  QualityFixture probe;
  probe.clock = &fake.clock;
  probe.roundTripMs = 450;
  NetworkContainer net(probe.settings());
  auto& value = net.container->read(networkQualitySnapshotProvider);
  // The read starts the computation; its result lands only while the event loop runs.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !value.state().isLoading(); }));
  ASSERT_TRUE(value.state().hasValue());
  EXPECT_EQ(*value.state().value(), (NetworkQualitySnapshot{NetworkTransport::wifi, NetworkQualityTier::good,
                                                            std::optional<int>(450)}));

  // Changed without a signal. A recomputed snapshot would be offline, so the unchanged tier, the
  // single request and the single query together show that nothing ran again.
  net.connectivity->kinds = {ConnectionKind::none};
  EXPECT_EQ(&net.container->read(networkQualitySnapshotProvider), &value);
  lumora::test::drainEvents();
  EXPECT_EQ(value.state().value()->qualityTier, NetworkQualityTier::good);
  EXPECT_EQ(probe.server.requests().size(), 1);
  EXPECT_EQ(net.connectivity->queries, 1);
}

TEST(NetworkQualityServiceTest, AFailingConnectivityQueryBecomesTheSnapshotsError) {
  QualityFixture probe;
  NetworkContainer failing(probe.settings());
  failing.connectivity->failing = true;
  // The fake throws from the query, and the provider turns the exception into an error state
  // holding its text instead of letting it out of the read.
  auto& value = failing.container->read(networkQualitySnapshotProvider);
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !value.state().isLoading(); }));
  EXPECT_TRUE(value.state().hasError());
  EXPECT_TRUE(value.state().errorMessage().contains(QStringLiteral("connectivity query failed")));

  // Without the plugin the service is awaited directly, with no provider state to hold the error,
  // so the exception reaches the test. Both failures come before any probe, so the server sees no
  // request.
  NetworkContainer noPlugin(probe.settings(), /*withPlugin=*/false);
  EXPECT_THROW(lumora::test::await(noPlugin.container->read(networkQualityServiceProvider).currentSnapshot()),
               std::runtime_error);
  EXPECT_TRUE(probe.server.requests().isEmpty());
}

// The text is the enumeration's name, a dot and the enumerator exactly as spelled in code.
TEST(NetworkQualityServiceTest, EnumerationTextsNameTheEnumerationAndTheValue) {
  EXPECT_EQ(toString(NetworkTransport::wifi), QStringLiteral("NetworkTransport.wifi"));
  EXPECT_EQ(toString(NetworkTransport::none), QStringLiteral("NetworkTransport.none"));
  EXPECT_EQ(toString(NetworkQualityTier::veryPoor), QStringLiteral("NetworkQualityTier.veryPoor"));
  EXPECT_EQ(toString(NetworkQualityTier::offline), QStringLiteral("NetworkQualityTier.offline"));
}

}  // namespace
