/*
 * Takes and gives back a screen saver inhibition through calls on the session bus. The cookie in
 * the service's reply is both the sign that an inhibition is held and the key that release or the
 * destructor sends back to end it. The coroutines wait without blocking the thread, and a failed
 * call surfaces as an exception once they resume.
 */
#include "core/platform/screen_saver_inhibitor.h"

#include "core/logging/app_logger.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include <QCoroSignal>

#include <memory>
#include <stdexcept>

namespace {
const QString kInhibitService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kInhibitPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInhibitInterface = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kInhibit = QStringLiteral("Inhibit");
const QString kUnInhibit = QStringLiteral("UnInhibit");
const QString kInhibitedMessage = QStringLiteral("Screen saver inhibited");
const QString kInhibitorTag = QStringLiteral("ScreenSaverInhibitor");
// Bounds the wait: after three seconds without an answer the call finishes with an error reply.
constexpr int kInhibitCallTimeoutMs = 3000;

[[noreturn]] void fail(const QString& method, const QDBusMessage& reply) {
  throw std::runtime_error(
      QStringLiteral("Screen saver %1 failed: %2").arg(method, reply.errorMessage()).toStdString());
}

QCoro::Task<QDBusMessage> callAsync(const QString& method, const QVariantList& args) {
  QDBusMessage msg = QDBusMessage::createMethodCall(kInhibitService, kInhibitPath, kInhibitInterface, method);
  msg.setArguments(args);
  QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(msg, kInhibitCallTimeoutMs);
  // The watcher belongs to the coroutine frame, so it stays alive across the suspension and is
  // freed when the coroutine ends.
  auto watcher = std::make_unique<QDBusPendingCallWatcher>(pending);
  if (!watcher->isFinished()) co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
  co_return watcher->reply();
}
}  // namespace

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
  // The bus drops the inhibition when the process ends; release it early when the owner goes first.
  if (m_cookie && available()) {
    QDBusMessage msg =
        QDBusMessage::createMethodCall(kInhibitService, kInhibitPath, kInhibitInterface, kUnInhibit);
    msg.setArguments({*m_cookie});
    // A destructor cannot await, so the message is only sent and no reply is looked at.
    QDBusConnection::sessionBus().send(msg);
  }
}

bool ScreenSaverInhibitor::available() {
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  return bus.interface()->isServiceRegistered(kInhibitService).value();
}

QCoro::Task<> ScreenSaverInhibitor::inhibit(const QString& reason) {
  if (m_cookie || !available()) co_return;
  const QVariantList args{QCoreApplication::applicationName(), reason};
  const QDBusMessage reply = co_await callAsync(kInhibit, args);
  // A normal reply without arguments carries no cookie to release later, so it counts as a failure
  // too.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    fail(kInhibit, reply);
  }
  m_cookie = reply.arguments().first().toUInt();
  AppLogger::info(kInhibitedMessage, kInhibitorTag);
}

QCoro::Task<> ScreenSaverInhibitor::release() {
  if (!m_cookie) co_return;
  const QVariantList args{m_cookie.value()};
  // Cleared before the first suspension, so a second release during the wait returns at once. The
  // inhibition also counts as gone when the call then fails.
  m_cookie.reset();
  if (!available()) co_return;
  const QDBusMessage reply = co_await callAsync(kUnInhibit, args);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    fail(kUnInhibit, reply);
  }
}
