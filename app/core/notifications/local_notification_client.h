#pragma once

#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

// The desktop's local notifications, one client for the whole program.
class LocalNotificationClient {
 public:
  virtual ~LocalNotificationClient() = default;
  // Connects to the desktop's notification service; throws when there is none to reach.
  virtual QCoro::Task<> initialize() = 0;
  // Shows one notification; a later one under the same `id` replaces it. Completes once the desktop has
  // taken it; throws when the desktop refused it.
  virtual QCoro::Task<> show(int id, QString title, QString body) = 0;
};

// The desktop notification client (over the session bus); tests override it with a recording fake.
extern const kit::Provider<LocalNotificationClient> localNotificationClientProvider;
