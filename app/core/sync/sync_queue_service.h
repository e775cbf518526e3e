#pragma once

#include "core/offline/dao/sync_queue_dao.h"
#include "kit/json.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

class AppDatabase;
class OfflineSettingsService;
class SyncPayloadCrypto;

// The one way records enter the sync queue, and how the sync run reads them back: payloads are
// fingerprinted, encrypted and given a priority by their kind.
class SyncQueueService {
 public:
  SyncQueueService(AppDatabase& database, OfflineSettingsService& settings, SyncPayloadCrypto& crypto);

  // The new entry's id, or "" when an entry of this entity and kind with the same payload still waits
  // (pending or running). The payload's member order is part of its fingerprint. Failures (the key, the
  // database, a value with no JSON form) reach the caller, and then nothing is stored.
  QCoro::Task<QString> enqueue(QString entityId, SyncEntityType type, SyncOperation operation,
                               kit::OrderedMap payload, QString schoolId);
  // A failed attempt `attempt` (the entry's retry count plus one): pending again after the retry delay
  // while below the retry limit of the settings, else failed.
  QCoro::Task<> markFailed(QString entryId, QString error, int attempt);
  // The entry's record reached the cloud by another way: synced now, and no run sends it again.
  QCoro::Task<> markSynced(QString entryId);
  // The school's due entries in sending order (only the first `first` when given).
  QCoro::Task<std::vector<SyncQueueEntry>> dueForRetry(
      QString schoolId, SyncQueueDao::Payloads payloads = SyncQueueDao::Payloads::included,
      std::optional<int> first = std::nullopt);
  // The due school entries of every school id: a school created offline is queued under its own new
  // id, which no run is started for.
  QCoro::Task<std::vector<SyncQueueEntry>> dueSchoolEntries(
      SyncQueueDao::Payloads payloads = SyncQueueDao::Payloads::included, std::optional<int> first = std::nullopt);
  // The entry's stored payload, for an entry read without it.
  QCoro::Task<QString> storedPayload(QString entryId);
  // The decrypted payload; throws when it cannot be decrypted or is not a JSON object.
  QCoro::Task<kit::OrderedMap> decryptedPayload(SyncQueueEntry entry);
  // Removes a one-time password from an entry that has been applied: it was needed only to send it.
  QCoro::Task<> forgetTemporaryPassword(SyncQueueEntry entry);
  // True when the entry has no checksum, else whether `jsonText` has the stored one.
  static bool checksumValid(const SyncQueueEntry& entry, const QString& jsonText);
  // Every school's entries when no school is given.
  QCoro::Task<SyncCounts> counts(std::optional<QString> schoolId);

  // The payload's JSON text as it is fingerprinted: compact, members in their order, raw UTF-8, whole
  // numbers apart from reals (500.0 stays 500.0).
  static QString payloadJson(const kit::OrderedMap& payload);
  static SyncPriority priorityFor(SyncEntityType type);

 private:
  SyncQueueDao m_dao;
  OfflineSettingsService& m_settings;
  SyncPayloadCrypto& m_crypto;
};

extern const kit::Provider<SyncQueueService> syncQueueServiceProvider;
