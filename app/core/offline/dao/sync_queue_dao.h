#pragma once

#include "core/offline/models/sync_queue_entry.h"

#include <QCoroTask>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class AppDatabase;

// Queue rows by status.
struct SyncCounts {
  int synced = 0;
  int pending = 0;
  int running = 0;
  int failed = 0;
  int needsApproval = 0;

  bool operator==(const SyncCounts&) const = default;
};

// The queries of sync_queue. Each awaits the database first; database errors reach the caller.
class SyncQueueDao {
 public:
  // Whether due rows come with their payloads. A sync run reads the whole due list and sends a few:
  // it reads the payloads of those alone (`payloadOf`), and its list leaves every `payloadJson` empty.
  enum class Payloads { included, left };

  explicit SyncQueueDao(AppDatabase& database) : m_database(database) {}

  // A row with the same id is replaced.
  QCoro::Task<> insert(SyncQueueEntry entry);
  // Whether a pending or running row holds this entity with this checksum.
  QCoro::Task<bool> hasPendingDuplicate(QString checksum, QString entityId, QString entityCode);
  // The school's pending rows whose retry time has come (or that have none), priority first, then
  // oldest first; only the first `first` rows of that order when given. A row that cannot be read is
  // left out, logged and failed with its reason, so one bad row never holds up the others.
  QCoro::Task<std::vector<SyncQueueEntry>> dueForRetry(QString schoolId, Payloads payloads = Payloads::included,
                                                       std::optional<int> first = std::nullopt);
  // The same for the rows of one kind (its code), whatever their school.
  QCoro::Task<std::vector<SyncQueueEntry>> dueOfKindInEverySchool(QString entityCode,
                                                                  Payloads payloads = Payloads::included,
                                                                  std::optional<int> first = std::nullopt);
  // The stored payload of the row with this id; throws std::runtime_error when there is no such row.
  QCoro::Task<QString> payloadOf(QString id);
  // Takes a pending row for a sync attempt (status running); false when it is not pending any more,
  // because another run took it first or it was settled meanwhile.
  QCoro::Task<bool> claim(QString id);

  // The values to set besides the status; those not given stay as they are.
  struct StatusChange {
    std::optional<int> retryCount;
    std::optional<QString> lastError;
    std::optional<kit::LocalDateTime> syncedAt;
    std::optional<kit::LocalDateTime> nextRetryAt;
  };
  QCoro::Task<> updateStatus(QString id, SyncRecordStatus status, StatusChange change = {});
  // Replaces the row's stored payload and its checksum, leaving no copy of the old payload readable in the
  // file or its write-ahead log (the old one held a secret).
  QCoro::Task<> replacePayload(QString id, QString payloadJson, QString checksum);

  // Every school's rows when no school is given; archived rows count under their status.
  QCoro::Task<SyncCounts> counts(std::optional<QString> schoolId = std::nullopt);
  // Archives the failed rows enqueued (not failed) longer than `age` ago; returns how many.
  QCoro::Task<int> archiveOldFailed(std::chrono::seconds age);
  // Deletes the rows archived longer than `age` ago; returns how many.
  QCoro::Task<int> deleteArchived(std::chrono::seconds age);

 private:
  // How long each due list was when last read. The next read of it makes room for that many at once:
  // a list of thousands grown step by step moves every entry it holds again at each step. Shared with
  // the reads under way, which may end after the DAO.
  struct DueLengths {
    std::atomic<std::size_t> ofSchool{0};
    std::atomic<std::size_t> ofKind{0};
  };
  using DueLength = std::atomic<std::size_t> DueLengths::*;

  QCoro::Task<std::vector<SyncQueueEntry>> _due(QString condition, QVariantList arguments, Payloads payloads,
                                                std::optional<int> first, DueLength length);

  AppDatabase& m_database;
  std::shared_ptr<DueLengths> m_dueLengths = std::make_shared<DueLengths>();
};
