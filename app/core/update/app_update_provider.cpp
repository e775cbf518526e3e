/*
 * Fetches the release document once and publishes the result through a provider, whose value the
 * banner and the gate then read as a plain pointer.
 */
#include "core/update/app_update_provider.h"

#include "cloud/firestore.h"
#include "core/cloud/cloud_app_provider.h"

namespace {
const QString kLatestPath = QStringLiteral("app_config/latest");
}

QCoro::Task<std::optional<UpdateInfo>> readOfferedUpdate(cloud::Firestore& db) {
  try {
    const cloud::DocumentSnapshot snap = co_await db.doc(kLatestPath).get();
    co_return UpdateInfo::fromLatestConfig(snap.data());
  } catch (...) {
    // Offline without a copy, a refused read or a malformed field: nothing is offered, silently.
    co_return std::nullopt;
  }
}

const kit::Provider<AppUpdateNotifier> appUpdateProvider = kit::futureProvider<std::optional<UpdateInfo>>(
    "appUpdateProvider",
    [](kit::Ref& ref) { return readOfferedUpdate(ref.read(cloudAppProvider).firestore()); });

const UpdateInfo* offeredUpdate(kit::ProviderContainer& container) {
  // Null stands for two cases: the read has no value yet, or it ended without an offer. The
  // pointer leads into the provider's value, so callers copy what they keep.
  const auto* offer = container.read(appUpdateProvider).state().value();
  return offer && offer->has_value() ? &**offer : nullptr;
}
