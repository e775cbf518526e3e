#pragma once

#include "core/update/update_info.h"
#include "kit/provider.h"

#include <QCoroTask>

#include <optional>

namespace cloud {
class Firestore;
}

using AppUpdateNotifier = kit::AsyncNotifier<std::optional<UpdateInfo>>;

// The update offered to this build, read once from the release document while it is watched; any
// failure of the read reads as nothing offered.
extern const kit::Provider<AppUpdateNotifier> appUpdateProvider;

// Reads the release document (the local copy when offline). Never throws.
QCoro::Task<std::optional<UpdateInfo>> readOfferedUpdate(cloud::Firestore& db);

// What the banner and the gate go by: the offer once it has been read, else nothing.
const UpdateInfo* offeredUpdate(kit::ProviderContainer& container);
