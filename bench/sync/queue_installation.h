#pragma once

// A fresh installation for the queue benchmarks: its own folder, the file-backed secure store, an
// empty queue and no queue key yet (the first enqueue makes it).
#include "core/database/sqlite/app_database.h"
#include "core/security/secure_settings_service.h"
#include "core/sync/offline_settings_service.h"
#include "core/sync/sync_payload_crypto.h"
#include "core/sync/sync_queue_service.h"
#include "kit/secure_store.h"

#include <QTemporaryDir>

#include "bench_support.h"

#include <memory>

namespace bench {

struct QueueInstallation {
  QTemporaryDir dir;
  std::shared_ptr<kit::SecureStore> store = std::make_shared<kit::FileSecureStore>(dir.filePath("secure"));
  SecureSettingsService secure{store};
  OfflineSettingsService settings;
  SyncPayloadCrypto crypto{secure};
  AppDatabase holder{dir.filePath("tessaro.db")};
  SyncQueueService queue{holder, settings, crypto};

  QueueInstallation() {
    application();
    run(holder.database());
  }
};

}  // namespace bench
