#pragma once

#include "features/admin/domain/super_admin_analytics.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QCoroTask>

#include <chrono>

namespace cloud {
class Firestore;
}
namespace kit {
class Clock;
}

// The console's counts, computed from the cloud on first read and again only when invalidated (the
// dashboard's retry, a school deletion, the orphan clean-up). Always delivers a record: a group whose
// read fails or times out takes its numbers from the last stored copy.
extern const kit::Provider<kit::AsyncNotifier<SuperAdminAnalytics>> superAdminAnalyticsProvider;

// Forgets the stored copy of the counts; a failure is ignored.
void clearSuperAdminAnalyticsCache();

// How the counts are made, apart from the provider so that tests can give their own clock.
class SuperAdminAnalyticsCounter {
 public:
  static constexpr std::chrono::milliseconds kCollectionLimit{8000};
  static constexpr std::chrono::milliseconds kHostelLimit{5000};

  // `signedIn`: whether the identity service has a user; people are counted only then.
  static QCoro::Task<SuperAdminAnalytics> compute(cloud::Firestore& db, bool signedIn, kit::Clock& clock);

  // The stored copy, or none when it is missing or does not read as a record.
  static std::optional<SuperAdminAnalytics> cached();
};
