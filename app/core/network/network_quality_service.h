#pragma once

#include "core/network/api_http_client.h"
#include "core/network/network_quality_snapshot.h"
#include "engine/plugins/connectivity_status.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QList>
#include <QPointer>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>

// Grades the connection: the transport the operating system reports, and one timed round trip
// to the cloud document database.
class NetworkQualityService {
 public:
  // How long the probe may take to send its request, and then to get its answer.
  static constexpr std::chrono::milliseconds kProbeTimeout{4000};

  // `platform` may be null: every snapshot then fails, as a failing status query does.
  NetworkQualityService(engine::ConnectivityStatus* platform, ApiHttpClient client, QUrl probeUri,
                        std::chrono::milliseconds probeTimeout = kProbeTimeout);

  // Fails only when the connectivity status cannot be asked; a failed probe grades veryPoor.
  QCoro::Task<NetworkQualitySnapshot> currentSnapshot() const;

 private:
  // Static, with everything copied in: a snapshot in flight may outlive the service.
  static QCoro::Task<NetworkQualitySnapshot> _currentSnapshot(QPointer<engine::ConnectivityStatus> platform,
                                                              ApiHttpClient client, QUrl probeUri,
                                                              std::chrono::milliseconds probeTimeout);
  static NetworkTransport _classifyTransport(const QList<engine::ConnectionKind>& kinds);
  static QCoro::Task<NetworkQualitySnapshot> _snapshotFor(NetworkTransport transport, ApiHttpClient client,
                                                          QUrl probeUri,
                                                          std::chrono::milliseconds probeTimeout);
  // Whole milliseconds of one round trip, or nothing when it failed.
  static QCoro::Task<std::optional<int>> _probeLatency(ApiHttpClient client, QUrl probeUri,
                                                       std::chrono::milliseconds probeTimeout);

  QPointer<engine::ConnectivityStatus> m_platform;
  ApiHttpClient m_client;
  QUrl m_probeUri;
  std::chrono::milliseconds m_probeTimeout;
};

extern const kit::Provider<NetworkQualityService> networkQualityServiceProvider;
// Computed on first read and kept until the provider is refreshed.
extern const kit::Provider<kit::AsyncNotifier<NetworkQualitySnapshot>> networkQualitySnapshotProvider;
