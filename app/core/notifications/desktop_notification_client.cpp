/*
 * Sends notifications to the desktop's service over D-Bus with asynchronous calls, so the event
 * loop keeps running while a reply is awaited. Initialization learns whether the service reads
 * markup in bodies, and showing escapes the body accordingly, so initialization has to come first.
 * Both go through one helper that turns a missing bus or an error reply into an exception.
 */
#include "core/notifications/desktop_notification_client.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QVariantMap>

#include <QCoroSignal>

#include <memory>
#include <stdexcept>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kCallTimeoutMs = 5000;
constexpr int kDefaultExpiry = -1;  // the service's own time

// The arguments are taken by value because the coroutine can still be suspended when the caller's
// own copies are gone.
QCoro::Task<QDBusMessage> call(QDBusConnection bus, QString method, QVariantList args) {
  if (!bus.isConnected()) throw std::runtime_error("Desktop notifications: no session bus");
  QDBusMessage msg = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
  msg.setArguments(args);
  auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(msg, kCallTimeoutMs));
  if (!watcher->isFinished()) co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
  QDBusMessage reply = watcher->reply();
  // A timeout also arrives as an error message, so it throws here like a refusal does.
  if (reply.type() != QDBusMessage::ReplyMessage) {
    throw std::runtime_error(QStringLiteral("Desktop notifications: %1 failed: %2")
                                 .arg(method, reply.errorMessage())
                                 .toStdString());
  }
  co_return reply;
}
}  // namespace

DesktopNotificationClient::DesktopNotificationClient(QString appName, QDBusConnection bus)
    : m_appName(std::move(appName)), m_bus(std::move(bus)) {}

QCoro::Task<> DesktopNotificationClient::initialize() {
  // Asking for the capabilities also starts a service that the bus activates on demand.
  const QVariantList noArgs;
  const QDBusMessage reply = co_await call(m_bus, QStringLiteral("GetCapabilities"), noArgs);
  // value(0) of an empty reply is an invalid variant, which reads as an empty list; bodies then go
  // out unescaped.
  const QStringList caps = reply.arguments().value(0).toStringList();
  m_bodyMarkup = caps.contains(QStringLiteral("body-markup"));
}

QCoro::Task<> DesktopNotificationClient::show(int id, QString title, QString body) {
  // The order and types follow the service's Notify method. The second argument is the
  // notification to replace, and 0 asks for a new one: showing id 100 twice sends 0 first and then
  // the number the service returned.
  const QVariantList args{m_appName,
                          m_serverIds.value(id, 0u),
                          QString(),
                          title,
                          m_bodyMarkup ? body.toHtmlEscaped() : body,
                          QStringList(),
                          QVariantMap(),
                          kDefaultExpiry};
  const QDBusMessage reply = co_await call(m_bus, QStringLiteral("Notify"), args);
  // Reached only after a successful reply, so a failed call leaves the earlier mapping in place.
  m_serverIds.insert(id, reply.arguments().value(0).toUInt());
}
