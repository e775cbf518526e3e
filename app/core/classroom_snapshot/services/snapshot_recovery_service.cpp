/*
 * Walks from the most recent stored snapshot to older ones and returns the first that verifies.
 * The storage service tries its two slots; only when both fail does the history give further
 * session ids to try. Exhausting them, or an exception, ends in none, which the caller takes as a
 * fresh start.
 */
#include "core/classroom_snapshot/services/snapshot_recovery_service.h"

#include "core/logging/app_logger.h"

#include <exception>

namespace {
const QString kRecoveryTag = QStringLiteral("SnapshotRecoveryService");
}  // namespace

QCoro::Task<std::optional<ClassroomSnapshot>> SnapshotRecoveryService::recoverLatest() {
  try {
    std::optional<ClassroomSnapshot> latest = co_await m_storage.loadLatest();
    if (latest) co_return latest;
    AppLogger::warning(QStringLiteral("current AND previous snapshots both corrupted/missing — walking session "
                                      "history for a recoverable one"),
                       kRecoveryTag);
    // Relies on list() being ordered newest first, so the first record that verifies is also the
    // most recent one left.
    for (const SessionRecord& entry : m_history.list()) {
      std::optional<ClassroomSnapshot> found =
          m_storage._readAndVerify(SnapshotStorageService::sessionKey(entry.sessionId));
      if (!found) continue;
      AppLogger::info(QStringLiteral("Recovered from history session ") + entry.sessionId, kRecoveryTag);
      co_return found;
    }
    AppLogger::warning(QStringLiteral("No recoverable snapshot found anywhere — starting fresh"), kRecoveryTag);
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Recovery crashed — starting fresh"), kRecoveryTag, QString::fromUtf8(e.what()));
  }
  co_return std::nullopt;
}
