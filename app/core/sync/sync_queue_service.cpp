/*
 * Takes records into the sync queue and moves them through their states, with the rows held by the
 * DAO and the payload text sealed by SyncPayloadCrypto. A payload becomes JSON once, and that one
 * text is both fingerprinted and encrypted. On the way back it is decrypted first, and only then
 * can it be parsed or held against its checksum. A failed attempt returns the entry to pending
 * until the retry limit of the settings is reached.
 */
#include "core/sync/sync_queue_service.h"

#include "core/database/sqlite/app_database.h"
#include "core/sync/offline_settings_service.h"
#include "core/sync/retry_scheduler.h"
#include "core/sync/sync_payload_crypto.h"

#include <QUuid>

const kit::Provider<SyncQueueService> syncQueueServiceProvider{"syncQueueServiceProvider", [](kit::Ref& ref) {
                                                                 return std::make_shared<SyncQueueService>(
                                                                     ref.read(appDatabaseProvider),
                                                                     ref.read(offlineSettingsServiceProvider),
                                                                     ref.read(syncPayloadCryptoProvider));
                                                               }};

SyncQueueService::SyncQueueService(AppDatabase& database, OfflineSettingsService& settings,
                                   SyncPayloadCrypto& crypto)
    : m_dao(database), m_settings(settings), m_crypto(crypto) {}

QString SyncQueueService::payloadJson(const kit::OrderedMap& payload) {
  return kit::encodeJson(QVariant::fromValue(payload));
}

SyncPriority SyncQueueService::priorityFor(SyncEntityType type) {
  switch (type) {
    case SyncEntityType::attendance:
    case SyncEntityType::timetable: return SyncPriority::critical;
    case SyncEntityType::student:
    case SyncEntityType::homework:
    case SyncEntityType::quiz:
    case SyncEntityType::school: return SyncPriority::high;
    case SyncEntityType::marks:
    case SyncEntityType::fee:
    case SyncEntityType::library:
    case SyncEntityType::hostelAttendance: return SyncPriority::normal;
  }
  // Reached only by a value outside the listed kinds; a kind added to the enum without a case
  // above would also get normal priority.
  return SyncPriority::normal;
}

QCoro::Task<QString> SyncQueueService::enqueue(QString entityId, SyncEntityType type, SyncOperation operation,
                                               kit::OrderedMap payload, QString schoolId) {
  const QString json = payloadJson(payload);
  // The fingerprint is taken from the plain JSON because each encryption uses a fresh IV: the same
  // payload sealed twice gives different stored texts, which could not reveal a duplicate.
  const QString checksum = SyncPayloadCrypto::checksumOf(json);
  const bool waiting = co_await m_dao.hasPendingDuplicate(checksum, entityId, syncCode(type));
  // The duplicate test comes before encryption, so a repeated record costs no read of the key.
  if (waiting) co_return QString();

  SyncQueueEntry entry;
  entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  entry.payloadJson = co_await m_crypto.encrypt(json);
  entry.schoolId = schoolId;
  entry.entityType = type;
  entry.entityId = entityId;
  entry.operation = operation;
  entry.status = SyncRecordStatus::pending;
  entry.retryCount = 0;
  entry.createdAt = kit::LocalDateTime::now();
  entry.priority = priorityFor(type);
  entry.checksum = checksum;
  // The insert comes last, after the key has been read and the payload sealed, so a failure in
  // either leaves no half-made row.
  co_await m_dao.insert(entry);
  co_return entry.id;
}

QCoro::Task<> SyncQueueService::markFailed(QString entryId, QString error, int attempt) {
  SyncQueueDao::StatusChange change;
  change.retryCount = attempt;
  change.lastError = error;
  // With maxRetries at 5, attempts 1 to 4 go back to pending with a new retry time and attempt 5
  // ends as failed. The limit is read at each failure, so a changed setting also applies to
  // entries already queued.
  if (attempt < m_settings.current().maxRetries) {
    change.nextRetryAt = RetryScheduler::nextRetryAt(attempt);
    co_await m_dao.updateStatus(entryId, SyncRecordStatus::pending, change);
  } else {
    // The last retry time stays as it was.
    co_await m_dao.updateStatus(entryId, SyncRecordStatus::failed, change);
  }
}

QCoro::Task<> SyncQueueService::markSynced(QString entryId) {
  SyncQueueDao::StatusChange change;
  change.syncedAt = kit::LocalDateTime::now();
  co_await m_dao.updateStatus(entryId, SyncRecordStatus::synced, change);
}

QCoro::Task<std::vector<SyncQueueEntry>> SyncQueueService::dueForRetry(QString schoolId,
                                                                       SyncQueueDao::Payloads payloads,
                                                                       std::optional<int> first) {
  co_return co_await m_dao.dueForRetry(schoolId, payloads, first);
}

QCoro::Task<std::vector<SyncQueueEntry>> SyncQueueService::dueSchoolEntries(SyncQueueDao::Payloads payloads,
                                                                           std::optional<int> first) {
  co_return co_await m_dao.dueOfKindInEverySchool(syncCode(SyncEntityType::school), payloads, first);
}

QCoro::Task<QString> SyncQueueService::storedPayload(QString entryId) {
  co_return co_await m_dao.payloadOf(entryId);
}

QCoro::Task<kit::OrderedMap> SyncQueueService::decryptedPayload(SyncQueueEntry entry) {
  const QString json = co_await m_crypto.decrypt(entry.payloadJson);
  // Ordered objects keep the members in their stored order. Since that order is part of the
  // fingerprint, encoding the map again must not shuffle it.
  const std::optional<QVariant> parsed = kit::decodeJson(json, kit::JsonObjects::Ordered);
  // Valid JSON is not enough: an array, a number or a text is refused too, because callers work on
  // named members. The error carries the entry's id and not its payload.
  if (!parsed || parsed->userType() != qMetaTypeId<kit::OrderedMap>()) {
    throw SyncPayloadError(QStringLiteral("The sync payload of %1 is not a JSON object").arg(entry.id));
  }
  co_return parsed->value<kit::OrderedMap>();
}

QCoro::Task<> SyncQueueService::forgetTemporaryPassword(SyncQueueEntry entry) {
  kit::OrderedMap payload = co_await decryptedPayload(entry);
  // Without the member there is nothing to write, and the row keeps its stored text and checksum.
  if (!payload.contains(QStringLiteral("temporaryPassword"))) co_return;
  payload.remove(QStringLiteral("temporaryPassword"));
  const QString json = payloadJson(payload);
  const QString sealed = co_await m_crypto.encrypt(json);
  // Payload and checksum are replaced together. With the old checksum left in place, checksumValid
  // would reject the shortened payload.
  co_await m_dao.replacePayload(entry.id, sealed, SyncPayloadCrypto::checksumOf(json));
}

// The text passed in must be the decrypted JSON, as the fingerprint was taken before encryption.
// An empty checksum counts as none.
bool SyncQueueService::checksumValid(const SyncQueueEntry& entry, const QString& jsonText) {
  if (!entry.checksum || entry.checksum->isEmpty()) return true;
  return SyncPayloadCrypto::checksumOf(jsonText) == *entry.checksum;
}

QCoro::Task<SyncCounts> SyncQueueService::counts(std::optional<QString> schoolId) {
  co_return co_await m_dao.counts(schoolId);
}
