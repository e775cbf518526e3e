#pragma once

#include "core/offline/dao/student_local_dao.h"
#include "core/offline/dao/sync_queue_dao.h"
#include "core/offline/models/sync_event_log_entry.h"
#include "kit/date_time.h"
#include "kit/json.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

class AppDatabase;
class CloudFunctionsService;
class LocalKeyCopySteps;
class NetworkInfo;
class OfflineSettingsService;
class OfflineUploadQueueService;
class SyncCleanupService;
class SyncEventLogDao;
class SyncQueueService;

namespace cloud {
class Firestore;
}

// The outcome of one sync run; the message is shown to the user by the caller.
struct SyncResult {
  bool success = false;
  QString message;

  static SyncResult skipped(QString message) { return SyncResult{false, std::move(message)}; }
  bool operator==(const SyncResult&) const = default;
};

// One run sends what waits locally to the cloud: the due sync queue entries one after another (each
// kind to its collection, through its conflict rules), then the copies of other subsystems' local
// keys, then the small uploads; it records the time of the run and starts the queue clean-up at most
// every six hours. Every cloud write merges and adds "syncedAt" as server time, and none waits longer
// than 30 s: past that the attempt has failed, though the client may still deliver the same merge.
class FirestoreSyncService {
 public:
  static constexpr const char* kLastSyncKey = "last_firestore_sync";
  static constexpr const char* kLastCleanupKey = "last_sync_cleanup";
  static constexpr const char* kDefaultSchoolId = "school_001";
  static constexpr int kBatchSize = 20;
  static constexpr int kSlowBatchSize = 3;
  static constexpr std::chrono::seconds kCleanupInterval{21'600};
  static constexpr std::chrono::milliseconds kCloudCallLimit{30'000};
  static constexpr const char* kNeedsApprovalError =
      "Conflicting values require manual review (see conflict rule)";

  FirestoreSyncService(cloud::Firestore& db, OfflineUploadQueueService& uploads, AppDatabase& database,
                       OfflineSettingsService& settings, NetworkInfo& network,
                       CloudFunctionsService& functions, SyncQueueService& queue, SyncEventLogDao& events,
                       SyncCleanupService& cleanup, LocalKeyCopySteps& copySteps);
  ~FirestoreSyncService();
  FirestoreSyncService(const FirestoreSyncService&) = delete;
  FirestoreSyncService& operator=(const FirestoreSyncService&) = delete;

  // Skipped (success false, "Offline — sync later") when the cloud is unreachable; nothing is
  // written then. Without a school id (or with an empty one) the run works on "school_001". A user id
  // gets "lastSyncAt" on its profile document. Fails only when the time of the run or the online mark
  // cannot be stored.
  QCoro::Task<SyncResult> syncAll(std::optional<QString> schoolId = std::nullopt,
                                  std::optional<QString> userId = std::nullopt);
  // A run nobody awaits, in a turn of the event queue of its own (after whatever started it); a start
  // while such a run is still going adds none, as that run sends what is due.
  void startSyncAll(std::optional<QString> schoolId, std::optional<QString> userId);
  bool backgroundRunGoing() const { return m_backgroundRun; }
  // Whether the cloud answers (the embedded one always does; a cloud project needs the internet).
  QCoro::Task<bool> isOnline();
  // The local time of the last run that got past its online check; none when missing or unreadable.
  static std::optional<kit::LocalDateTime> lastSyncTime();

  // The school a run started for the signed-in session works on: the effective school, else the
  // user's own; none (the run's default) when neither is known.
  static std::optional<QString> sessionSchoolId(kit::ProviderContainer& container);

  enum class ApplyResult { applied, needsApproval };

  // The queue step for the run's school, with the due school entries of every school: the number of
  // entries sent. Fails only when the due entries cannot be read.
  QCoro::Task<int> _syncQueue(QString schoolId);
  // Sends one entry; throws what makes the attempt fail.
  QCoro::Task<ApplyResult> _apply(SyncQueueEntry entry);

 private:
  // True when the entry was sent and counts; its outcome is recorded on the entry and in the log.
  QCoro::Task<bool> _syncEntry(SyncQueueEntry entry);
  QCoro::Task<ApplyResult> _applyWithRules(QString path, SyncQueueEntry entry, kit::OrderedMap payload);
  QCoro::Task<ApplyResult> _applyAttendance(QString path, SyncQueueEntry entry, kit::OrderedMap payload);
  QCoro::Task<ApplyResult> _applyStudent(SyncQueueEntry entry, kit::OrderedMap payload);
  QCoro::Task<ApplyResult> _applySchool(SyncQueueEntry entry, kit::OrderedMap payload);
  QCoro::Task<> _write(QString path, kit::OrderedMap data);
  QCoro::Task<> _logEvent(SyncQueueEntry entry, SyncEventType type, std::optional<qint64> durationMs,
                          std::optional<QString> message = std::nullopt);
  static QCoro::Task<> _cleanupCheck(kit::Alive alive, SyncCleanupService* cleanup);
  QCoro::Task<> _backgroundRun(std::optional<QString> schoolId, std::optional<QString> userId);
  bool _emergency() const;

  cloud::Firestore& m_db;
  OfflineUploadQueueService& m_uploads;
  SyncQueueDao m_queueDao;
  StudentLocalDao m_studentDao;
  OfflineSettingsService& m_settings;
  NetworkInfo& m_network;
  CloudFunctionsService& m_functions;
  SyncQueueService& m_queue;
  SyncEventLogDao& m_events;
  SyncCleanupService& m_cleanup;
  LocalKeyCopySteps& m_copySteps;
  bool m_backgroundRun = false;
  // The runs and clean-up checks nobody awaits.
  kit::TaskScope m_tasks;
};

extern const kit::Provider<FirestoreSyncService> firestoreSyncServiceProvider;
