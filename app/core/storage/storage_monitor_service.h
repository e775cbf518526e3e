#pragma once

#include "core/storage/storage_monitor_snapshot.h"
#include "kit/provider.h"

#include <QCoroTask>

class LocalStorageService;
class OfflineUploadQueueService;
class StoragePolicyService;

// Joins the local folder sizes, the cloud upload count with its cost and budget, the waiting uploads and
// the last sync into one snapshot with its alerts.
class StorageMonitorService {
 public:
  StorageMonitorService(const StoragePolicyService& policy, const LocalStorageService& local,
                        const OfflineUploadQueueService& uploads)
      : m_policy(policy), m_local(local), m_uploads(uploads) {}

  // Fails when a folder cannot be made or the upload queue cannot be read.
  QCoro::Task<StorageMonitorSnapshot> snapshot() const;

  // The alerts of these figures, in their fixed order.
  static QList<StorageAlert> alertsFor(qint64 trackedBytes, bool overBudget, qint64 chapterContentBytes,
                                       int pendingUploads);

 private:
  const StoragePolicyService& m_policy;
  const LocalStorageService& m_local;
  const OfflineUploadQueueService& m_uploads;
};

extern const kit::Provider<StorageMonitorService> storageMonitorServiceProvider;
