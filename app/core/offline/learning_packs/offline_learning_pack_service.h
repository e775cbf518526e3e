#pragma once

#include "kit/provider.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

// Which built-in learning packs this device installed, in the "settings" box as the JSON text of a list
// of ids (install order, each once). Holds no state of its own.
class OfflineLearningPackService {
 public:
  static constexpr const char* kInstalledKey = "offline_learning_packs_v1";

  // Never fails: a missing or unreadable value counts as none installed.
  QStringList installedPackIds() const;
  // Loads the pack's assets, then records its id (once). Fails, recording nothing, for an id that is no
  // built-in pack or an asset that cannot be read; a failed write of the list reaches the caller.
  QCoro::Task<> installPack(QString packId);
};

extern const kit::Provider<OfflineLearningPackService> offlineLearningPackServiceProvider;
