#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

#include <vector>

// A private message bus for one test (a dbus-daemon of its own), so nothing reaches the real desktop.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  bool started() const { return !m_address.isEmpty(); }
  // A new connection to the bus under its own name.
  QDBusConnection connect(const QString& name);

 private:
  QProcess m_daemon;
  QString m_address;
  QStringList m_names;
};

// Stands in for the desktop's notification service on a bus and records every request.
class FakeNotificationServer : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  struct Request {
    QString appName;
    uint replacesId;
    QString summary;
    QString body;
  };

  explicit FakeNotificationServer(QStringList capabilities) : m_capabilities(std::move(capabilities)) {}
  bool serveOn(QDBusConnection bus);

  std::vector<Request> requests;
  bool refuse = false;

 public slots:
  QStringList GetCapabilities() { return m_capabilities; }
  uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);

 private:
  QStringList m_capabilities;
  uint m_nextId = 7;
};
