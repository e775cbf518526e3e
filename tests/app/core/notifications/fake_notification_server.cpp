/*
 * Runs a dbus-daemon for one test and answers notification calls on it. The bus starts the process
 * and reads its address from the first line of output; connections are then opened to that
 * address, and one of them carries the fake service. An address that stays empty is the sign that
 * the start failed.
 */
#include "fake_notification_server.h"

#include <QDBusMessage>
#include <QDir>
#include <QUuid>

PrivateBus::PrivateBus() {
  const QString dir =
      QDir::temp().filePath(QStringLiteral("bus-") + QUuid::createUuid().toString(QUuid::Id128));
  QDir().mkpath(dir);
  m_daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address=1"), QStringLiteral("--address=unix:dir=") + dir});
  if (!m_daemon.waitForStarted(5000)) return;
  while (m_daemon.state() == QProcess::Running && !m_daemon.canReadLine()) m_daemon.waitForReadyRead(100);
  // If the daemon ended without printing a line, this reads nothing and the address stays empty,
  // which is what started() tests.
  m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
  // Qt keeps named connections for the whole process. Closing them here lets the next test use
  // "server" and "client" again without being given a connection to a dead bus.
  for (const QString& name : m_names) QDBusConnection::disconnectFromBus(name);
  m_daemon.kill();
  m_daemon.waitForFinished(3000);
}

QDBusConnection PrivateBus::connect(const QString& name) {
  m_names.append(name);
  return QDBusConnection::connectToBus(m_address, name);
}

bool FakeNotificationServer::serveOn(QDBusConnection bus) {
  // The object is registered before the name, so a client that sees the service name finds the
  // object already there.
  return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                            QDBusConnection::ExportAllSlots) &&
         bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString&,
                                    const QString& summary, const QString& body, const QStringList&,
                                    const QVariantMap&, int) {
  // A refused request is not recorded. Once an error reply has been sent Qt ignores the slot's
  // return value, so the 0 does not reach the caller.
  if (refuse) {
    sendErrorReply(QStringLiteral("org.freedesktop.Notifications.Error"), QStringLiteral("refused"));
    return 0;
  }
  requests.push_back({appName, replacesId, summary, body});
  // A replacement keeps its number and uses up no new one; fresh requests get 7, 8 and so on.
  return replacesId != 0 ? replacesId : m_nextId++;
}
