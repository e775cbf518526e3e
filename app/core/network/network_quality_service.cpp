/*
 * Grades the connection by joining the transport the operating system reports with one timed HTTP
 * round trip. A snapshot goes from the status query through the classification to the probe, and
 * the probe is skipped when no known transport is found. The tier comes from the measured time,
 * with a cap for mobile data. The providers at the end build the service from the deployment
 * settings and publish its snapshot as an asynchronous value.
 */
#include "core/network/network_quality_service.h"

#include "core/config/deployment_settings.h"
#include "core/logging/app_logger.h"
#include "core/platform/app_plugins.h"
#include "kit/clock.h"

#include <algorithm>
#include <stdexcept>

NetworkQualityService::NetworkQualityService(engine::ConnectivityStatus* platform, ApiHttpClient client,
                                             QUrl probeUri, std::chrono::milliseconds probeTimeout)
    : m_platform(platform),
      m_client(std::move(client)),
      m_probeUri(std::move(probeUri)),
      m_probeTimeout(probeTimeout) {}

// Not a coroutine itself: the members are copied into the arguments before this returns, so the
// running task has no use for `this`.
QCoro::Task<NetworkQualitySnapshot> NetworkQualityService::currentSnapshot() const {
  return _currentSnapshot(m_platform, m_client, m_probeUri, m_probeTimeout);
}

QCoro::Task<NetworkQualitySnapshot> NetworkQualityService::_currentSnapshot(
    QPointer<engine::ConnectivityStatus> platform, ApiHttpClient client, QUrl probeUri,
    std::chrono::milliseconds probeTimeout) {
  // A QPointer turns null when its object is destroyed, so this covers a source that has gone as
  // well as one that was never there. The exception reaches whoever awaits the task.
  if (!platform) throw std::runtime_error("no connectivity status source is registered");
  const NetworkTransport transport = _classifyTransport(platform->checkConnectivity());
  co_return co_await _snapshotFor(transport, std::move(client), std::move(probeUri), probeTimeout);
}

// The order of the tests is the ranking, since several links can be up at once: {mobile, wifi}
// gives wifi. An empty list, or one with none of these three kinds, gives none and so ends as
// offline.
NetworkTransport NetworkQualityService::_classifyTransport(const QList<engine::ConnectionKind>& kinds) {
  using engine::ConnectionKind;
  if (kinds.contains(ConnectionKind::ethernet)) return NetworkTransport::ethernet;
  if (kinds.contains(ConnectionKind::wifi)) return NetworkTransport::wifi;
  if (kinds.contains(ConnectionKind::mobile)) return NetworkTransport::mobile;
  return NetworkTransport::none;
}

QCoro::Task<NetworkQualitySnapshot> NetworkQualityService::_snapshotFor(
    NetworkTransport transport, ApiHttpClient client, QUrl probeUri, std::chrono::milliseconds probeTimeout) {
  NetworkQualitySnapshot snapshot;
  snapshot.transport = transport;
  if (transport == NetworkTransport::none) {
    snapshot.qualityTier = NetworkQualityTier::offline;
    co_return snapshot;
  }
  const std::optional<int> latency =
      co_await _probeLatency(std::move(client), std::move(probeUri), probeTimeout);
  snapshot.latencyMs = latency;
  if (!latency) {
    snapshot.qualityTier = NetworkQualityTier::veryPoor;
    co_return snapshot;
  }
  const int l = *latency;
  // The bounds are exclusive: 299 ms is excellent, 300 ms good, 800 ms poor and 2000 ms veryPoor.
  // Over mobile data 120 ms starts as excellent and ends as good, while 900 ms stays poor.
  snapshot.qualityTier = l < 300    ? NetworkQualityTier::excellent
                         : l < 800  ? NetworkQualityTier::good
                         : l < 2000 ? NetworkQualityTier::poor
                                    : NetworkQualityTier::veryPoor;
  // Round trips over mobile data swing too much to earn the top grade.
  if (transport == NetworkTransport::mobile && snapshot.qualityTier == NetworkQualityTier::excellent)
    snapshot.qualityTier = NetworkQualityTier::good;
  co_return snapshot;
}

QCoro::Task<std::optional<int>> NetworkQualityService::_probeLatency(ApiHttpClient client, QUrl probeUri,
                                                                     std::chrono::milliseconds probeTimeout) {
  // The stopwatch reads the program's clock, so tests can time a round trip exactly.
  const qint64 start = kit::Clock::instance().nowMicros();
  ApiRequestOptions options;
  // Sending and receiving each get the full limit, so it does not cap the trip as a whole.
  options.sendTimeout = probeTimeout;
  options.receiveTimeout = probeTimeout;
  // Any status counts: an error page is still a completed round trip.
  const kit::http::Response response = co_await client.get(probeUri.toString(QUrl::FullyEncoded), options);
  if (!response.answered()) {
    AppLogger::debug(QStringLiteral("Latency probe failed/timed out: ") + response.error,
                     QStringLiteral("NetworkQuality"));
    co_return std::nullopt;
  }
  // A wall-clock step back during the trip must not give a negative latency.
  const qint64 elapsedMicros = std::max<qint64>(0, kit::Clock::instance().nowMicros() - start);
  // The division cuts rather than rounds: 299,999 µs gives 299 and still grades as excellent.
  co_return static_cast<int>(elapsedMicros / 1000);
}

const kit::Provider<NetworkQualityService> networkQualityServiceProvider{
    "networkQualityServiceProvider", [](kit::Ref& ref) {
      const DeploymentSettings& settings = ref.read(deploymentSettingsProvider);
      // Only the HTTP client is watched; the settings and the plugins are just read when the
      // service is built.
      return std::make_shared<NetworkQualityService>(
          ref.read(appPluginsProvider).find<engine::ConnectivityStatus>(), ref.watch(apiHttpClientProvider),
          settings.latencyProbeAddress());
    }};

const kit::Provider<kit::AsyncNotifier<NetworkQualitySnapshot>> networkQualitySnapshotProvider =
    kit::futureProvider<NetworkQualitySnapshot>("networkQualitySnapshotProvider", [](kit::Ref& ref) {
      return ref.watch(networkQualityServiceProvider).currentSnapshot();
    });
