#pragma once

#include "core/offline/dao/sync_queue_dao.h"
#include "kit/provider.h"

#include <QCoroTask>

class AppDatabase;
class OfflineSettingsService;

// Archives failed queue entries of every school once they are old, and deletes archived ones later,
// by the ages in the offline settings. Pending, running, synced and needs-approval rows are never touched.
class SyncCleanupService {
 public:
  SyncCleanupService(AppDatabase& database, OfflineSettingsService& settings);

  // Never fails: an error is logged, and an archive already done stays when the delete fails.
  QCoro::Task<> archiveAndPurge();

 private:
  SyncQueueDao m_dao;
  OfflineSettingsService& m_settings;
};

extern const kit::Provider<SyncCleanupService> syncCleanupServiceProvider;
