/*
 * Turns the state of the network into a list of connection kinds and signals when that list
 * changes. The constructor tries to load a Qt backend that reports reachability; if there is one,
 * its two change signals drive _recheck, otherwise a timer does. Either way checkConnectivity
 * works out the answer, from the backend or from the interfaces, and m_last keeps the previous
 * one, so events that change nothing stay silent.
 */
#include "plugins/connectivity/connectivity_plugin.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

namespace plugins {

namespace {

constexpr int kPollIntervalMs = 5000;

engine::ConnectionKind kindOfMedium(QNetworkInformation::TransportMedium medium) {
  switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet: return engine::ConnectionKind::ethernet;
    case QNetworkInformation::TransportMedium::WiFi: return engine::ConnectionKind::wifi;
    case QNetworkInformation::TransportMedium::Cellular: return engine::ConnectionKind::mobile;
    case QNetworkInformation::TransportMedium::Bluetooth: return engine::ConnectionKind::bluetooth;
    default: return engine::ConnectionKind::other;
  }
}

engine::ConnectionKind kindOfInterface(const QNetworkInterface& iface) {
  switch (iface.type()) {
    case QNetworkInterface::Ethernet: return engine::ConnectionKind::ethernet;
    case QNetworkInterface::Wifi: return engine::ConnectionKind::wifi;
    case QNetworkInterface::Ppp:
    case QNetworkInterface::Phonet:
    case QNetworkInterface::Ieee80216: return engine::ConnectionKind::mobile;
    case QNetworkInterface::Virtual: return engine::ConnectionKind::vpn;
    default: return engine::ConnectionKind::other;
  }
}

}  // namespace

QList<engine::ConnectionKind> ConnectionKindsFromInterfaces() {
  QList<engine::ConnectionKind> kinds;
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    const auto flags = iface.flags();
    // An adapter that is up but has no address yet is passed over too, since it cannot carry
    // traffic.
    if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
        flags.testFlag(QNetworkInterface::IsLoopBack) || iface.addressEntries().isEmpty()) {
      continue;
    }
    const auto kind = kindOfInterface(iface);
    // Two Ethernet adapters give one entry. The kinds stand in the order in which the interfaces
    // are listed, and _recheck compares lists with their order.
    if (!kinds.contains(kind)) kinds.append(kind);
  }
  if (kinds.isEmpty()) kinds.append(engine::ConnectionKind::none);
  return kinds;
}

ConnectivityPlugin::ConnectivityPlugin() {
  if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
    m_info = QNetworkInformation::instance();
  if (m_info) {
    connect(m_info, &QNetworkInformation::reachabilityChanged, this, &ConnectivityPlugin::_recheck);
    connect(m_info, &QNetworkInformation::transportMediumChanged, this, &ConnectivityPlugin::_recheck);
  } else {
    m_poll.setInterval(kPollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &ConnectivityPlugin::_recheck);
    m_poll.start();
  }
  // The starting state is stored without a signal; _recheck emits only once an answer differs from
  // it.
  m_last = checkConnectivity();
}

QList<engine::ConnectionKind> ConnectionKindsFromBackend(QNetworkInformation::Reachability reachability,
                                                        QNetworkInformation::TransportMedium medium,
                                                        const std::function<QList<engine::ConnectionKind>()>& interfaces) {
  // The order of these tests matters: the medium counts only once the network is known to be
  // reachable in some degree. Reachability Online with medium WiFi gives [wifi], while
  // Disconnected gives [none] whatever the medium says.
  if (reachability == QNetworkInformation::Reachability::Unknown) return interfaces();
  if (reachability == QNetworkInformation::Reachability::Disconnected) return {engine::ConnectionKind::none};
  if (medium != QNetworkInformation::TransportMedium::Unknown) return {kindOfMedium(medium)};
  // Some backends (GLib's network monitor) know that the network is reachable but never which
  // medium carries it: the interfaces tell. Without that a connected machine would be graded as
  // having no transport, and the offline page would say offline while the app bar says online.
  QList<engine::ConnectionKind> kinds = interfaces();
  // The backend has already said that the network is reachable, so [none] from the interfaces
  // would contradict it.
  if (kinds == QList<engine::ConnectionKind>{engine::ConnectionKind::none}) return {engine::ConnectionKind::other};
  return kinds;
}

QList<engine::ConnectionKind> ConnectivityPlugin::checkConnectivity() {
  if (!m_info) return ConnectionKindsFromInterfaces();
  return ConnectionKindsFromBackend(m_info->reachability(), m_info->transportMedium(), ConnectionKindsFromInterfaces);
}

void ConnectivityPlugin::_recheck() {
  auto now = checkConnectivity();
  // One change of network can raise both backend signals; the second finds the same list and ends
  // here.
  if (now == m_last) return;
  // Stored before the signal, so a slot that leads back here compares with the new list.
  m_last = now;
  emit connectivityChanged(m_last);
}

}  // namespace plugins

void RegisterConnectivityPlugin(engine::PluginRegistrar& registrar) {
  registrar.addPlugin(std::make_unique<plugins::ConnectivityPlugin>());
}

// Its meta-object code is compiled with this file: on its own it would parse the Qt headers again.
#include "moc_connectivity_plugin.cpp"
