#pragma once

#include "kit/clock.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include <chrono>

namespace kit {
class ProviderContainer;
}

// The one start-up hook of the local data store, run when the root application first reads its
// provider: starts opening the local database, loads the offline settings, starts the connectivity
// sync listener and, 5 s later, makes the day's automatic school backup for whoever is signed in then.
class OfflineBootstrap {
 public:
  static constexpr std::chrono::seconds kBackupDelay{5};

  explicit OfflineBootstrap(kit::ProviderContainer& container);

  // The automatic backup: only for a signed-in user, for the effective school (else the user's own),
  // never for an empty school id.
  void _autoBackup();

 private:
  kit::ProviderContainer& m_container;
  kit::TimerHandle m_backupTimer;
  // The database open, which nobody awaits.
  kit::TaskScope m_tasks;
};

// Built once, on the root application's first read; it watches nothing, so it never runs again.
extern const kit::Provider<OfflineBootstrap> offlineBootstrapProvider;
