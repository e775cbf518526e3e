#pragma once

#include "features/smart_campus/domain/smart_campus_models.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

#include <optional>

struct DeploymentSettings;

// The outcome of a simulated connection test.
struct IotConnectionResult {
  std::optional<int> latencyMs;  // none when the device is not connected
  QString message;
  bool operator==(const IotConnectionResult&) const = default;
};

// The campus IoT hub as an address book: each device's address comes from its protocol, category and
// id over the two hosts of the deployment, and a connection test answers from the stored flag after a
// delay on the process clock. Nothing is sent to any device or to the hub.
class IotHubService {
 public:
  static constexpr int kMqttPort = 1883;
  static constexpr int kPingDelayMs = 300;
  static constexpr int kConnectedLatencyMs = 42;

  explicit IotHubService(const DeploymentSettings& deployment) : m_deployment(deployment) {}

  // "mqtt://<hub>:1883", "https://<api>/iot/v1", "wss://<hub>/ws".
  QString baseAddress(IotProtocol protocol) const;
  QString endpointFor(const IotDevice& device) const;
  QCoro::Task<IotConnectionResult> pingDevice(IotDevice device) const;

 private:
  const DeploymentSettings& m_deployment;
};

extern const kit::Provider<IotHubService> iotHubServiceProvider;
