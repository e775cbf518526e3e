/*
 * Fetches the device's push token, merges it into the user's document, registers it through the
 * functions service and then repeats both steps for each refreshed token. On this desktop getToken
 * throws, so registration ends in its catch with one console line and writes nothing. After an
 * await, the alive flag is checked before members are used again.
 */
#include "core/messaging/fcm_service.h"

#include "cloud/cloud_app.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/functions/cloud_functions_service.h"
#include "core/logging/console.h"
#include "kit/async.h"

#include <stdexcept>

const kit::Provider<PushMessagingPlatform> pushMessagingPlatformProvider{
    "pushMessagingPlatformProvider", [](kit::Ref&) { return std::make_shared<DesktopPushMessaging>(); }};

const kit::Provider<FcmService> fcmServiceProvider{
    "fcmServiceProvider", [](kit::Ref& ref) {
      auto& platform = ref.read(pushMessagingPlatformProvider);
      // The provider keeps ownership of the platform; the empty deleter stops this shared pointer
      // from deleting it a second time.
      return std::make_shared<FcmService>(
          std::shared_ptr<PushMessagingPlatform>(&platform, [](PushMessagingPlatform*) {}),
          ref.read(cloudAppProvider).firestore(), ref.read(cloudFunctionsServiceProvider));
    }};

QCoro::Task<QString> DesktopPushMessaging::getToken() {
  throw std::runtime_error("no push-messaging service on this desktop");
  // Never reached, but it makes the function a coroutine, so the exception arrives where the task
  // is awaited.
  co_return QString();
}

QCoro::Task<> FcmService::initialize() {
  m_initialized = true;
  co_return;
}

QCoro::Task<> FcmService::_merge(QString uid, QString token, bool withPlatform) {
  cloud::Map fields{{"fcmToken", token}};
  // Written at registration only; a refresh leaves the platform field as it was.
  if (withPlatform) fields.insert("fcmPlatform", "desktop");
  fields.insert("fcmUpdatedAt", cloud::FieldValue::serverTimestamp());
  // Merging keeps the other fields of the user's document; a plain set would replace them.
  co_await m_db.doc(QStringLiteral("users/") + uid).set(fields, cloud::SetOptions::merged());
}

QCoro::Task<> FcmService::registerForUser(QString uid) {
  // Awaited from the session's background work: a disposed service is not touched.
  const kit::Alive alive = m_tasks.alive();
  try {
    const QString token = co_await m_platform->getToken();
    if (!alive || token.isEmpty()) co_return;
    co_await _merge(uid, token, true);
    if (!alive) co_return;
    co_await m_functions.registerFcmToken(token, QStringLiteral("desktop"));
    if (!alive) co_return;
    // Listening starts only after the first token is registered, so a failure above leaves no
    // subscription behind.
    auto refreshes = m_platform->onTokenRefresh();
    auto onToken = [this, uid](const QString& fresh) {
      // All values come in as parameters because a coroutine copies those into its frame, while
      // captures would be lost with the lambda object, which ends before the task does.
      auto update = [](kit::Alive alive, FcmService* self, QString u, QString t) -> QCoro::Task<> {
        co_await self->_merge(u, t, false);
        if (!alive) co_return;
        co_await self->m_functions.registerFcmToken(t, QStringLiteral("desktop"));
      };
      // Spawned in the service's own scope, since the listener is a plain callback and cannot
      // await.
      m_tasks.spawn(update(m_tasks.alive(), this, uid, fresh), QStringLiteral("FcmService"));
    };
    m_subscriptions.push_back(std::make_unique<kit::Subscription>(refreshes.listen(onToken)));
  } catch (const std::exception& e) {
    consolePrint(QStringLiteral("FCM register error: ") + QString::fromUtf8(e.what()));
  }
}
