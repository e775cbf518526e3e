/*
 * Composes device addresses from the deployment's host names and answers connection tests from the
 * device record. endpointFor extends what baseAddress returns, so a change of scheme, port or base
 * path there reaches the device addresses too.
 */
#include "features/smart_campus/data/iot_hub_service.h"

#include "core/config/deployment_settings.h"
#include "kit/async.h"

#include <chrono>

const kit::Provider<IotHubService> iotHubServiceProvider{"iotHubServiceProvider", [](kit::Ref& ref) {
                                                           return std::make_shared<IotHubService>(
                                                               ref.read(deploymentSettingsProvider));
                                                         }};

QString IotHubService::baseAddress(IotProtocol protocol) const {
  switch (protocol) {
    case IotProtocol::mqtt:
      return QStringLiteral("mqtt://") + m_deployment.iotHubHost + u':' + QString::number(kMqttPort);
    case IotProtocol::restApi: return QStringLiteral("https://") + m_deployment.iotApiHost + QStringLiteral("/iot/v1");
    case IotProtocol::webSocket: return QStringLiteral("wss://") + m_deployment.iotHubHost + QStringLiteral("/ws");
  }
  // Reached only by a protocol value without a case above; the address is then empty text.
  return QString();
}

QString IotHubService::endpointFor(const IotDevice& device) const {
  const QString category = SmartCampusNames::of(device.category);
  const QString base = baseAddress(device.protocol);
  // A socket serves a whole category; the other two address one device.
  if (device.protocol == IotProtocol::webSocket) return base + u'/' + category;
  return base + u'/' + category + u'/' + device.id;
}

// The device is taken by value, so the answer after the delay reflects the flag as it was at the
// call.
QCoro::Task<IotConnectionResult> IotHubService::pingDevice(IotDevice device) const {
  co_await kit::delay(std::chrono::milliseconds(kPingDelayMs));
  if (device.isConnected) co_return IotConnectionResult{kConnectedLatencyMs, QStringLiteral("Connected")};
  co_return IotConnectionResult{std::nullopt, QStringLiteral("Device offline")};
}
