#pragma once

#include "core/storage/local_storage_usage.h"
#include "core/storage/storage_alert.h"
#include "kit/date_time.h"

#include <QList>

#include <optional>

// What the storage monitor shows at one moment: cloud upload use and cost, the local folders, the
// waiting uploads, the last sync and the alerts they raise.
struct StorageMonitorSnapshot {
  qint64 trackedFirebaseBytes = 0;
  double estimatedMonthlyCostInr = 0;
  LocalStorageUsage localUsage;
  int pendingUploads = 0;
  std::optional<kit::LocalDateTime> lastSync;
  QList<StorageAlert> alerts;  // budget first, then content, then waiting uploads
  bool overBudget = false;
};
