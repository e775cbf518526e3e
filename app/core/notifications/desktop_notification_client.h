#pragma once

#include "core/notifications/local_notification_client.h"

#include <QDBusConnection>
#include <QHash>
#include <QString>

// Local notifications through the desktop's notification service on the session bus
// (org.freedesktop.Notifications). The service hands out its own ids; ours map onto them so that a
// notification shown again under the same id replaces the earlier one.
class DesktopNotificationClient final : public LocalNotificationClient {
 public:
  explicit DesktopNotificationClient(QString appName = QStringLiteral("Lumora"),
                                     QDBusConnection bus = QDBusConnection::sessionBus());

  QCoro::Task<> initialize() override;
  QCoro::Task<> show(int id, QString title, QString body) override;

 private:
  QString m_appName;
  QDBusConnection m_bus;
  bool m_bodyMarkup = false;  // the service reads markup in bodies, so ours is escaped
  QHash<int, uint> m_serverIds;
};
