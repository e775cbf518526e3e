/*
 * Clears failed entries out of the sync queue in two stages: old failed ones are archived, and
 * archived ones are deleted after a further wait. Both ages come from the offline settings, and a
 * stage is logged only when it touched something.
 */
#include "core/sync/sync_cleanup_service.h"

#include "core/database/sqlite/app_database.h"
#include "core/logging/app_logger.h"
#include "core/sync/offline_settings_service.h"
#include "kit/async.h"

#include <chrono>
#include <exception>

const kit::Provider<SyncCleanupService> syncCleanupServiceProvider{
    "syncCleanupServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<SyncCleanupService>(ref.read(appDatabaseProvider),
                                                  ref.read(offlineSettingsServiceProvider));
    }};

namespace {

const QString kSyncCleanupTag = QStringLiteral("SyncCleanup");

std::chrono::seconds days(int n) {
  // Widened before multiplying, since 24856 days in seconds no longer fit a 32-bit int.
  return std::chrono::seconds(qint64(n) * 86'400);
}

}  // namespace

SyncCleanupService::SyncCleanupService(AppDatabase& database, OfflineSettingsService& settings)
    : m_dao(database), m_settings(settings) {}

QCoro::Task<> SyncCleanupService::archiveAndPurge() {
  // A copy, so both stages and their log lines use the same ages even if the settings change
  // during a wait.
  const OfflineSettings settings = m_settings.current();
  try {
    const int archived = co_await m_dao.archiveOldFailed(days(settings.failedArchiveAfterDays));
    if (archived > 0) {
      AppLogger::info(QStringLiteral("Archived %1 failed sync entries older than %2d")
                          .arg(archived)
                          .arg(settings.failedArchiveAfterDays),
                      kSyncCleanupTag);
    }
    const int deleted = co_await m_dao.deleteArchived(days(settings.failedDeleteAfterDays));
    if (deleted > 0) {
      AppLogger::info(QStringLiteral("Deleted %1 archived sync entries older than %2d")
                          .arg(deleted)
                          .arg(settings.failedDeleteAfterDays),
                      kSyncCleanupTag);
    }
  } catch (...) {
    // One handler covers both stages: if archiving throws, deletion is skipped, and the awaiting
    // caller sees a normal end.
    AppLogger::error(QStringLiteral("Failed queue cleanup failed"), kSyncCleanupTag,
                     kit::describeException(std::current_exception()));
  }
}
