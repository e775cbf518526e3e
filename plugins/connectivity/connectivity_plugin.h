#pragma once

#include "engine/plugin_registrar.h"
#include "engine/plugins/connectivity_status.h"

#include <QList>
#include <QNetworkInformation>

#include <functional>
#include <QTimer>

namespace plugins {

// Connectivity from the system's network information backend; where none
// loads, from the network interfaces that are up, checked every few seconds.
class ConnectivityPlugin final : public engine::ConnectivityStatus {
  Q_OBJECT
 public:
  ConnectivityPlugin();
  QList<engine::ConnectionKind> checkConnectivity() override;
  bool hasSystemBackend() const { return m_info != nullptr; }

 private:
  void _recheck();

  // Qt's process-wide instance; it outlives every plugin.
  QNetworkInformation* m_info = nullptr;
  QTimer m_poll;
  QList<engine::ConnectionKind> m_last;
};

// Kinds of the interfaces that are up, running and not loopback; [none] when there is none.
QList<engine::ConnectionKind> ConnectionKindsFromInterfaces();

// What a network information backend's answers mean: an unknown reachability asks the interfaces;
// a reachable network whose medium the backend does not know takes the interfaces' kinds (or
// "other" when no interface shows).
QList<engine::ConnectionKind> ConnectionKindsFromBackend(QNetworkInformation::Reachability reachability,
                                                        QNetworkInformation::TransportMedium medium,
                                                        const std::function<QList<engine::ConnectionKind>()>& interfaces);

}  // namespace plugins

void RegisterConnectivityPlugin(engine::PluginRegistrar& registrar);
