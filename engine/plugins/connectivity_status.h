#pragma once

#include "engine/plugin.h"

#include <QList>
#include <QObject>

namespace engine {

enum class ConnectionKind { none, wifi, ethernet, mobile, vpn, bluetooth, other };

// The operating system's view of the network: the kinds of the active
// connections ([none] when there is none) and a signal when they change.
class ConnectivityStatus : public QObject, public Plugin {
  Q_OBJECT
 public:
  ~ConnectivityStatus() override;
  virtual QList<ConnectionKind> checkConnectivity() = 0;

 signals:
  void connectivityChanged(const QList<engine::ConnectionKind>& kinds);
};

}  // namespace engine
