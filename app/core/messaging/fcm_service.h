#pragma once

#include "kit/provider.h"
#include "kit/stream.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <vector>

namespace cloud {
class Firestore;
}
class CloudFunctionsService;

// The device's push-messaging service: a token and its refreshes. The desktop has none.
class PushMessagingPlatform {
 public:
  virtual ~PushMessagingPlatform() = default;
  // Throws when the platform offers no push messaging.
  virtual QCoro::Task<QString> getToken() = 0;
  virtual kit::BroadcastStream<QString> onTokenRefresh() = 0;
};

// This desktop: asking for a token fails, so nothing is stored or sent.
class DesktopPushMessaging final : public PushMessagingPlatform {
 public:
  QCoro::Task<QString> getToken() override;
  kit::BroadcastStream<QString> onTokenRefresh() override { return {}; }
};

// Registers the device's push token in the user's document and with the server.
class FcmService {
 public:
  FcmService(std::shared_ptr<PushMessagingPlatform> platform, cloud::Firestore& db,
             CloudFunctionsService& functions)
      : m_platform(std::move(platform)), m_db(db), m_functions(functions) {}

  QCoro::Task<> initialize();
  // Always completes normally; a failure is one "FCM register error: " console line.
  QCoro::Task<> registerForUser(QString uid);
  // Ends every token-refresh subscription (at sign-out).
  void cancelSubscriptions() { m_subscriptions.clear(); }

  bool initialized() const { return m_initialized; }
  int subscriptionCount() const { return static_cast<int>(m_subscriptions.size()); }
  // The token updates started by refreshes (tests wait for it to be idle).
  const kit::TaskScope& backgroundTasks() const { return m_tasks; }

 private:
  QCoro::Task<> _merge(QString uid, QString token, bool withPlatform);

  std::shared_ptr<PushMessagingPlatform> m_platform;
  cloud::Firestore& m_db;
  CloudFunctionsService& m_functions;
  bool m_initialized = false;
  std::vector<std::unique_ptr<kit::Subscription>> m_subscriptions;
  kit::TaskScope m_tasks;
};

extern const kit::Provider<PushMessagingPlatform> pushMessagingPlatformProvider;
extern const kit::Provider<FcmService> fcmServiceProvider;
