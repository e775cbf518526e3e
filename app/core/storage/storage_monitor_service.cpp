/*
 * Collects the storage figures from several services into one snapshot and derives the alerts from
 * them. The alert rules work on their arguments alone, so they can be run on chosen figures
 * without a box or a folder. The snapshot has to fill in the byte counts, the budget flag and the
 * number of waiting uploads before it asks for the alerts.
 */
#include "core/storage/storage_monitor_service.h"

#include "core/storage/local_storage_service.h"
#include "core/storage/offline_upload_queue_service.h"
#include "core/storage/storage_policy_service.h"
#include "core/sync/firestore_sync_service.h"

const kit::Provider<StorageMonitorService> storageMonitorServiceProvider{
    "storageMonitorServiceProvider", [](kit::Ref& ref) {
      // The service holds plain references to these three, so they have to live at least as long
      // as it does.
      return std::make_shared<StorageMonitorService>(ref.read(storagePolicyServiceProvider),
                                                     ref.read(localStorageServiceProvider),
                                                     ref.read(offlineUploadQueueServiceProvider));
    }};

QList<StorageAlert> StorageMonitorService::alertsFor(qint64 trackedBytes, bool overBudget,
                                                     qint64 chapterContentBytes, int pendingUploads) {
  QList<StorageAlert> alerts;
  // Past the budget only the budget counts: the 80 % warning would say less.
  if (overBudget) {
    alerts << StorageAlert{QStringLiteral("critical"), QStringLiteral("Firebase Storage budget exceeded! Review uploads."),
                           BiText(QStringLiteral("Firebase Storage budget exceeded! Review uploads."),
                                  QStringLiteral("Firebase Storage बजट पार! अपलोड की समीक्षा करें।"))};
  } else if (trackedBytes > StoragePolicyService::kWarningBytes) {
    // The limit itself is still quiet: 419,430,400 bytes raise nothing, one byte more raises the
    // warning.
    alerts << StorageAlert{QStringLiteral("warning"), QStringLiteral("Firebase Storage at 80% of monthly budget."),
                           BiText(QStringLiteral("Firebase Storage at 80% of monthly budget."),
                                  QStringLiteral("Firebase Storage मासिक बजट का 80% उपयोग।"))};
  }
  // The size stands in for the folder's presence, since the usage holds 0 without one; a folder
  // that holds no bytes raises this notice too.
  if (chapterContentBytes == 0) {
    alerts << StorageAlert{
        QStringLiteral("info"),
        QStringLiteral("Chapter content folder not found. Use Pen Drive/SSD with TESSARO_CONTENT."),
        BiText(QStringLiteral("Chapter content folder not found. Keep TESSARO_CONTENT on a Pen Drive/SSD."),
               QStringLiteral("अध्याय सामग्री फ़ोल्डर नहीं मिला। Pen Drive/SSD पर TESSARO_CONTENT रखें।"))};
  }
  if (pendingUploads > 0) {
    const QString n = QString::number(pendingUploads);
    alerts << StorageAlert{QStringLiteral("info"), n + QStringLiteral(" small uploads queued for sync when online."),
                           BiText(n + QStringLiteral(" small uploads are in the offline queue."),
                                  n + QStringLiteral(" छोटे अपलोड ऑफ़लाइन कतार में हैं।"))};
  }
  return alerts;
}

QCoro::Task<StorageMonitorSnapshot> StorageMonitorService::snapshot() const {
  StorageMonitorSnapshot snapshot;
  // The one wait of this method comes first, so the figures below are read together, after the
  // folder walk has ended.
  snapshot.localUsage = co_await m_local.measureUsage();
  snapshot.trackedFirebaseBytes = m_policy.getTrackedFirebaseBytes();
  // An unreadable entry makes pending throw, which fails the whole snapshot. The count includes
  // entries without bytes, which flush skips.
  snapshot.pendingUploads = static_cast<int>(m_uploads.pending().size());
  snapshot.overBudget = m_policy.isOverBudget();
  snapshot.alerts = alertsFor(snapshot.trackedFirebaseBytes, snapshot.overBudget,
                              snapshot.localUsage.chapterContentBytes, snapshot.pendingUploads);
  snapshot.estimatedMonthlyCostInr = m_policy.estimatedMonthlyCostInr();
  snapshot.lastSync = FirestoreSyncService::lastSyncTime();
  co_return snapshot;
}
