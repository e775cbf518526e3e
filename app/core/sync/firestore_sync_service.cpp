/*
 * Sends locally queued work to the cloud and records what became of it. A run goes through the
 * sync queue, the local key copies and the waiting uploads in that order, gathers their errors and
 * stores the time of the run. Each queue entry is claimed, decrypted, checked and routed by its
 * type to a plain write, a rule-based merge or a special path for attendance, students and
 * schools. The outcome goes back to the queue as synced, waiting for approval or failed. Cloud
 * reads and writes made directly here have a time limit, and code resuming in a run checks that
 * the service still exists.
 */
#include "core/sync/firestore_sync_service.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/database/sqlite/app_database.h"
#include "core/functions/cloud_functions_service.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/network/network_info.h"
#include "core/offline/dao/sync_event_log_dao.h"
#include "core/people/student_firestore_service.h"
#include "core/school_context/data/school_onboarding_service.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/storage/offline_upload_queue_service.h"
#include "core/sync/conflict_resolver.h"
#include "core/sync/local_key_copy_steps.h"
#include "core/sync/offline_settings_service.h"
#include "core/sync/sync_cleanup_service.h"
#include "core/sync/sync_conflict_rules.h"
#include "core/sync/sync_queue_service.h"
#include "kit/async.h"
#include "kit/box_store.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

const QString kSyncTag = QStringLiteral("FirestoreSync");
const QString kConflictTag = QStringLiteral("SyncConflict");

// Carries a readable reason. Thrown while an entry is applied, the text is stored as that entry's
// failure; thrown by syncAll itself, it reaches the caller.
class SyncRunError : public std::runtime_error {
 public:
  explicit SyncRunError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

kit::Box& syncSettingsBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

// Ids from the queue become document path segments: a slash or a dot segment would address
// another document than the record's own.
QString syncSegment(const QString& value, const QString& what) {
  // An empty id, "a/b", "." and ".." are refused, while "a.b" passes. The throw comes before any
  // cloud call is made with the id.
  if (value.isEmpty() || value.contains(QLatin1Char('/')) || value == QLatin1String(".") ||
      value == QLatin1String("..")) {
    throw SyncRunError(QStringLiteral("Not a valid ") + what + QStringLiteral(": \"") + value +
                       QLatin1Char('"'));
  }
  return value;
}

QString entryLabel(const SyncQueueEntry& entry) {
  return syncCode(entry.entityType) + QLatin1Char('/') + entry.entityId;
}

// Payloads hold ordered maps (and lists of them) as the queue parsed them; the cloud client takes its
// own values, in the same member order.
cloud::Value syncCloudValue(const QVariant& value);

cloud::Map syncCloudMap(const kit::OrderedMap& map) {
  cloud::Map out;
  for (const auto& [key, value] : map) out.insert(key, syncCloudValue(value));
  return out;
}

// Recurses through both kinds of map and through lists, so an ordered map nested at any depth is
// converted too. The ordered map is a registered custom type, hence the comparison by its meta
// type id. A QVariantMap yields its members sorted by key.
cloud::Value syncCloudValue(const QVariant& value) {
  if (value.userType() == qMetaTypeId<kit::OrderedMap>())
    return cloud::Value(syncCloudMap(value.value<kit::OrderedMap>()));
  if (value.typeId() == QMetaType::QVariantList) {
    cloud::Array out;
    for (const QVariant& item : value.toList()) out.push_back(syncCloudValue(item));
    return cloud::Value(std::move(out));
  }
  if (value.typeId() == QMetaType::QVariantMap) {
    cloud::Map out;
    const QVariantMap map = value.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
      out.insert(it.key(), syncCloudValue(it.value()));
    return cloud::Value(std::move(out));
  }
  return cloud::Value::fromVariant(value);
}

// A plain map for the callable client, whose maps cannot hold ordered ones.
QVariant syncPlainVariant(const QVariant& value) {
  if (value.userType() == qMetaTypeId<kit::OrderedMap>()) {
    // QVariantMap sorts by key, so the member order is lost here. Only ordered maps and lists are
    // descended into; a value of another type is passed on as it is.
    QVariantMap out;
    for (const auto& [key, item] : value.value<kit::OrderedMap>()) out.insert(key, syncPlainVariant(item));
    return out;
  }
  if (value.typeId() == QMetaType::QVariantList) {
    QVariantList out;
    for (const QVariant& item : value.toList()) out << syncPlainVariant(item);
    return out;
  }
  return value;
}

// A cloud document's data as the conflict rules read it.
kit::OrderedMap syncOrderedOf(const cloud::Map& map) {
  kit::OrderedMap out;
  for (const auto& [key, value] : map) out.insert(key, value.toVariant());
  return out;
}

// A member that is missing and one that is not text both give an empty string, so callers need a
// single isEmpty() test for their fallback.
QString syncText(const kit::OrderedMap& map, const char* key) {
  const QVariant value = map.value(QLatin1String(key));
  return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Gives a task without a result a value to return, because the time limit reports through
// std::optional and an optional of void cannot exist.
QCoro::Task<kit::Unit> syncUnitOf(QCoro::Task<> work) {
  co_await std::move(work);
  co_return kit::Unit{};
}

// The REST client holds a write it cannot send and completes it only once sent: past the limit the
// attempt has failed, and the client may still deliver the same merge later.
template <class T>
QCoro::Task<T> syncBounded(QCoro::Task<T> work, QString what) {
  std::optional<T> done = co_await kit::withTimeout(std::move(work), FirestoreSyncService::kCloudCallLimit);
  if (!done) throw SyncRunError(what + QStringLiteral(" timed out"));
  co_return std::move(*done);
}

QCoro::Task<> syncBoundedWrite(QCoro::Task<> work, QString what) {
  QCoro::Task<kit::Unit> unit = syncUnitOf(std::move(work));
  co_await syncBounded(std::move(unit), std::move(what));
}

QCoro::Task<cloud::DocumentSnapshot> syncRead(cloud::Firestore& db, QString path) {
  QCoro::Task<cloud::DocumentSnapshot> read = db.doc(path).get();
  co_return co_await syncBounded(std::move(read), QStringLiteral("Reading ") + path);
}

// The zero character keeps the two parts apart: class "1" with student "23" and class "12" with
// student "3" would otherwise both read "123".
QString syncPairOf(const cloud::Value& record) {
  const cloud::Map& map = record.toMap();
  return map.value(QStringLiteral("className")).toString() + QChar(0) +
         map.value(QStringLiteral("studentId")).toString();
}

// Both sides' records of a day, one per (className, studentId): the stored order first, the winner's
// record where both hold one, then the local side's new ones.
cloud::Array syncRecordUnion(const cloud::Array& remote, const cloud::Array& local, bool localWins) {
  // Keeps the first local record of each pair, the same choice that the seen set makes below, so a
  // duplicate later in the list never replaces it.
  QHash<QString, qsizetype> localIndex;
  for (qsizetype i = 0; i < static_cast<qsizetype>(local.size()); ++i) {
    if (local[i].isMap() && !localIndex.contains(syncPairOf(local[i])))
      localIndex.insert(syncPairOf(local[i]), i);
  }
  QSet<QString> seen;
  cloud::Array merged;
  const auto take = [&](const cloud::Value& record, bool stored) {
    // A record that is not a map has no pair to compare by, so it is kept from either side and may
    // appear twice.
    if (!record.isMap()) {
      merged.push_back(record);
      return;
    }
    const QString pair = syncPairOf(record);
    if (seen.contains(pair)) return;
    seen.insert(pair);
    const auto it = localIndex.constFind(pair);
    merged.push_back(stored && localWins && it != localIndex.constEnd() ? local[*it] : record);
  };
  // With remote [A1, B1] and local [B2, C2], where the letter is the pair, a local win gives [A1,
  // B2, C2] and a remote win gives [A1, B1, C2]. A record that only one side holds survives in
  // both cases.
  for (const cloud::Value& record : remote) take(record, true);
  for (const cloud::Value& record : local) take(record, false);
  return merged;
}

// Tells a duplicate from other failures. The text is searched as well because an exception that is
// not a CallableException brings no code.
bool syncIsClash(const QString& failure, const QString& code) {
  return code == QLatin1String("already-exists") || failure.contains(QLatin1String("already-exists")) ||
         failure.contains(QLatin1String("already registered"));
}

}  // namespace

const kit::Provider<FirestoreSyncService> firestoreSyncServiceProvider{
    "firestoreSyncServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<FirestoreSyncService>(
          ref.read(cloudAppProvider).firestore(), ref.read(offlineUploadQueueServiceProvider),
          ref.read(appDatabaseProvider), ref.read(offlineSettingsServiceProvider),
          ref.read(cloudReachabilityProvider), ref.read(cloudFunctionsServiceProvider),
          ref.read(syncQueueServiceProvider), ref.read(syncEventLogDaoProvider),
          ref.read(syncCleanupServiceProvider), ref.read(localKeyCopyStepsProvider));
    }};

// The services are kept by reference and not owned, so they must outlive this object. The two DAOs
// built from the database are its own.
FirestoreSyncService::FirestoreSyncService(cloud::Firestore& db, OfflineUploadQueueService& uploads,
                                           AppDatabase& database, OfflineSettingsService& settings,
                                           NetworkInfo& network, CloudFunctionsService& functions,
                                           SyncQueueService& queue, SyncEventLogDao& events,
                                           SyncCleanupService& cleanup, LocalKeyCopySteps& copySteps)
    : m_db(db),
      m_uploads(uploads),
      m_queueDao(database),
      m_studentDao(database),
      m_settings(settings),
      m_network(network),
      m_functions(functions),
      m_queue(queue),
      m_events(events),
      m_cleanup(cleanup),
      m_copySteps(copySteps) {}

FirestoreSyncService::~FirestoreSyncService() = default;

QCoro::Task<bool> FirestoreSyncService::isOnline() {
  co_return co_await m_network.isConnected();
}

// A time never stored, of another type, unparsable or failing to read gives the same answer, none,
// so callers cannot tell a first run from a damaged setting.
std::optional<kit::LocalDateTime> FirestoreSyncService::lastSyncTime() {
  try {
    const QVariant stored = syncSettingsBox().get(QLatin1String(kLastSyncKey));
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    return kit::LocalDateTime::parseLenient(stored.toString());
  } catch (...) {
    return std::nullopt;
  }
}

// The effective school takes precedence over the signed-in user's own. An empty id counts as none
// at both steps, and the user's school is used only in the authenticated phase.
std::optional<QString> FirestoreSyncService::sessionSchoolId(kit::ProviderContainer& container) {
  const std::optional<QString> effective = container.read(effectiveSchoolIdProvider);
  if (effective && !effective->isEmpty()) return effective;
  const AuthSessionState& session = container.read(authSessionProvider).state();
  if (session.phase == AuthPhase::authenticated && session.user && !session.user->schoolId.isEmpty())
    return session.user->schoolId;
  return std::nullopt;
}

bool FirestoreSyncService::_emergency() const {
  return m_settings.current().isEmergencyMode();
}

// The flag is set before the task is spawned, so a second call is dropped even if the first run
// has not begun. It guards only background runs: a direct syncAll may still overlap with one.
void FirestoreSyncService::startSyncAll(std::optional<QString> schoolId, std::optional<QString> userId) {
  if (m_backgroundRun) return;
  m_backgroundRun = true;
  m_tasks.spawn(_backgroundRun(std::move(schoolId), std::move(userId)), QStringLiteral("FirestoreSync run"));
}

QCoro::Task<> FirestoreSyncService::_backgroundRun(std::optional<QString> schoolId, std::optional<QString> userId) {
  const kit::Alive alive = m_tasks.alive();
  // Gives control back to the event loop first, so the caller of startSyncAll is not held up by
  // the start of the run. The service may be gone by the time this resumes.
  co_await kit::NextEventTurn{};
  if (!alive) co_return;
  std::exception_ptr failure;
  try {
    co_await syncAll(std::move(schoolId), std::move(userId));
  } catch (...) {
    // Held until the flag is cleared. Rethrowing here would leave the flag set, and every later
    // startSyncAll would be dropped.
    failure = std::current_exception();
  }
  if (!alive) co_return;
  m_backgroundRun = false;
  if (failure) std::rethrow_exception(failure);
}

// A failing step adds to the error list and does not stop the steps after it. The sync time is
// therefore stored even for a partial run, while an offline call returns before anything is
// touched or stored.
QCoro::Task<SyncResult> FirestoreSyncService::syncAll(std::optional<QString> schoolId,
                                                      std::optional<QString> userId) {
  // A service disposed during the run (the program closing) ends it at its next step.
  const kit::Alive alive = m_tasks.alive();
  const auto ended = [] { return SyncResult{false, QStringLiteral("The sync service has ended")}; };
  const bool online = co_await isOnline();
  if (!alive) co_return ended();
  if (!online) co_return SyncResult::skipped(::tr("Offline — sync later", "ऑफ़लाइन — बाद में सिंक"));

  // A missing and an empty school id both mean the default school, and all later steps use this
  // one value.
  const QString school = schoolId && !schoolId->isEmpty() ? *schoolId : QString::fromLatin1(kDefaultSchoolId);
  QStringList errors;
  int records = 0;

  std::optional<QString> queueFailure;
  try {
    records += co_await _syncQueue(school);
  } catch (...) {
    // Only noted here: the check that the service still exists has to come first, whether the step
    // succeeded or threw.
    queueFailure = kit::describeException(std::current_exception());
  }
  if (!alive) co_return ended();
  if (queueFailure) errors << QStringLiteral("Queue: ") + *queueFailure;

  const LocalKeyCopySteps::Outcome copied = co_await m_copySteps.runAll(school);
  if (!alive) co_return ended();
  records += copied.records;
  errors << copied.errors;

  std::optional<QString> uploadFailure;
  try {
    records += co_await m_uploads.flush();
  } catch (...) {
    uploadFailure = kit::describeException(std::current_exception());
  }
  if (!alive) co_return ended();
  if (uploadFailure) errors << QStringLiteral("Upload queue: ") + *uploadFailure;

  // Not caught: a run whose time cannot be recorded fails, and its caller shows why.
  syncSettingsBox().put(QLatin1String(kLastSyncKey), kit::LocalDateTime::now().toIso8601());
  if (const std::optional<QString> notMarked = m_settings.markOnline()) throw SyncRunError(*notMarked);

  // Not awaited, so the result of the run neither waits for the clean-up nor depends on it.
  m_tasks.spawn(_cleanupCheck(m_tasks.alive(), &m_cleanup), QStringLiteral("FirestoreSync clean-up"));

  if (userId && !userId->isEmpty()) {
    try {
      const QString path = QStringLiteral("users/") + syncSegment(*userId, QStringLiteral("user id"));
      // The merge option limits the write to this one field; without it the user's whole profile
      // document would be replaced.
      QCoro::Task<> write = m_db.doc(path).set(
          cloud::Map{{"lastSyncAt", cloud::FieldValue::serverTimestamp()}}, cloud::SetOptions::merged());
      co_await syncBoundedWrite(std::move(write), QStringLiteral("Writing ") + path);
    } catch (...) {
      // The profile's sync time is for display; the run itself has succeeded.
    }
  }

  // The number adds up queue entries, copied records and flushed uploads: 5, 4 and 3 give "Synced
  // 12 records". With any error the count is left out and the messages are joined instead, each
  // queue failure under its own prefix.
  if (errors.isEmpty()) {
    const QString n = QString::number(records);
    co_return SyncResult{true, ::tr(QStringLiteral("Synced ") + n + QStringLiteral(" records"),
                                    n + QStringLiteral(" रिकॉर्ड सिंक"))};
  }
  co_return SyncResult{false, QStringLiteral("Partial sync: ") + errors.join(QStringLiteral("; "))};
}

QCoro::Task<int> FirestoreSyncService::_syncQueue(QString schoolId) {
  // The first batch of each due list, without payloads (only the entries sent have theirs read and
  // decrypted): the batch of both together is among them.
  const int limit = m_settings.current().slowInternetMode ? kSlowBatchSize : kBatchSize;
  std::vector<SyncQueueEntry> due = co_await m_queue.dueForRetry(schoolId, SyncQueueDao::Payloads::left, limit);
  // Takes no school id, unlike the read above, so an entry may come back from both. The set of ids
  // keeps it from being listed twice.
  const std::vector<SyncQueueEntry> schools =
      co_await m_queue.dueSchoolEntries(SyncQueueDao::Payloads::left, limit);
  QSet<QString> taken;
  for (const SyncQueueEntry& e : due) taken.insert(e.id);
  for (const SyncQueueEntry& e : schools) {
    if (!taken.contains(e.id)) due.push_back(e);
  }
  // The order of the due query (priority, then enqueue time) over both reads.
  std::stable_sort(due.begin(), due.end(), [](const SyncQueueEntry& a, const SyncQueueEntry& b) {
    // The lower enum value goes first, and within one priority the older entry.
    if (a.priority != b.priority) return static_cast<int>(a.priority) < static_cast<int>(b.priority);
    return a.createdAt < b.createdAt;
  });
  // Cut only after sorting. With a limit of 3 the two reads may give 6 entries, and the most
  // urgent may all come from the second one; cutting earlier would leave them out.
  if (due.size() > static_cast<std::size_t>(limit)) due.resize(static_cast<std::size_t>(limit));

  int counted = 0;
  for (const SyncQueueEntry& entry : due) {
    std::optional<QString> unrecorded;
    try {
      // True only for an entry that was applied. One that failed, waits for approval or was
      // claimed elsewhere does not add to the count.
      const bool sent = co_await _syncEntry(entry);
      if (sent) ++counted;
    } catch (...) {
      unrecorded = kit::describeException(std::current_exception());
    }
    // The local database refused the entry's state; the next entries still get their turn.
    if (unrecorded)
      AppLogger::warning(entryLabel(entry) + QStringLiteral(" sync state not recorded: ") + *unrecorded,
                         kSyncTag);
  }
  co_return counted;
}

// Takes one entry from claim to final state. An error while applying is turned into a failed state
// here; an error while recording that state goes up to _syncQueue.
QCoro::Task<bool> FirestoreSyncService::_syncEntry(SyncQueueEntry entry) {
  QElapsedTimer watch;
  watch.start();
  // Two runs may overlap: an entry another run has taken meanwhile is left to it.
  const bool claimed = co_await m_queueDao.claim(entry.id);
  if (!claimed) co_return false;
  co_await _logEvent(entry, SyncEventType::start, std::nullopt);

  // After the try block exactly one of these two is set: the result if applying returned, the
  // failure if it threw.
  std::optional<ApplyResult> result;
  std::optional<QString> failure;
  try {
    // Read inside the try block, so a payload that cannot be read counts as a failed attempt and
    // does not leave the entry claimed without an outcome.
    entry.payloadJson = co_await m_queue.storedPayload(entry.id);
    result = co_await _apply(entry);
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }

  // This is an outcome, not a failure: the retry count stays as it is and a person has to decide.
  if (result == ApplyResult::needsApproval) {
    SyncQueueDao::StatusChange change;
    change.lastError = QString::fromLatin1(kNeedsApprovalError);
    co_await m_queueDao.updateStatus(entry.id, SyncRecordStatus::needsApproval, change);
    co_await _logEvent(entry, SyncEventType::conflict, watch.elapsed());
    co_return false;
  }
  if (result == ApplyResult::applied) {
    SyncQueueDao::StatusChange change;
    change.syncedAt = kit::LocalDateTime::now();
    co_await m_queueDao.updateStatus(entry.id, SyncRecordStatus::synced, change);
    // The one-time password is dropped only after the entry is recorded as synced, since a retry
    // would still need it. A failure to remove it is logged and does not turn the applied entry
    // into a failed one.
    if (entry.entityType == SyncEntityType::school) {
      try {
        co_await m_queue.forgetTemporaryPassword(entry);
      } catch (...) {
        AppLogger::warning(entryLabel(entry) + QStringLiteral(" applied, but its one-time password could not be removed: ") +
                               kit::describeException(std::current_exception()),
                           kSyncTag);
      }
    }
    co_await _logEvent(entry, SyncEventType::success, watch.elapsed());
    co_return true;
  }

  // Both outcomes of applying have returned by now, so the failure is set and may be dereferenced.
  // With maxRetries 3, an entry with retryCount 1 makes attempt 2 and is logged as a retry; with
  // retryCount 2 it makes attempt 3 and is exhausted.
  const int attempt = entry.retryCount + 1;
  const bool exhausted = attempt >= m_settings.current().maxRetries;
  co_await m_queue.markFailed(entry.id, *failure, attempt);
  AppLogger::warning(entryLabel(entry) + QStringLiteral(" sync failed (attempt ") + QString::number(attempt) +
                         QStringLiteral("): ") + *failure,
                     kSyncTag);
  const SyncEventType event = exhausted ? SyncEventType::failure : SyncEventType::retry;
  co_await _logEvent(entry, event, watch.elapsed(), *failure);
  // No stack travels with a C++ exception: the error's text is all there is to log.
  if (exhausted)
    AppLogger::error(entryLabel(entry) + QStringLiteral(" exhausted retries"), kSyncTag, *failure);
  co_return false;
}

// The entry and message are taken by value: a coroutine keeps its own copies across suspensions,
// where a reference could outlive its source.
QCoro::Task<> FirestoreSyncService::_logEvent(SyncQueueEntry entry, SyncEventType type,
                                              std::optional<qint64> durationMs,
                                              std::optional<QString> message) {
  try {
    SyncEventLogDao::Details details;
    details.entityId = entry.entityId;
    details.durationMs = durationMs;
    details.message = message;
    co_await m_events.log(syncCode(entry.entityType), type, entry.schoolId, details);
  } catch (...) {
    // The event log is a record of the run, not part of it.
  }
}

// Checks the payload, then chooses the cloud path and the way of writing by entity type. It throws
// for anything that cannot be sent, and _syncEntry books that as a failed attempt.
QCoro::Task<FirestoreSyncService::ApplyResult> FirestoreSyncService::_apply(SyncQueueEntry entry) {
  const kit::OrderedMap payload = co_await m_queue.decryptedPayload(entry);
  // The checksum is tested on the decrypted payload turned back into JSON, before any routing, so
  // a damaged entry changes no cloud document.
  if (!SyncQueueService::checksumValid(entry, SyncQueueService::payloadJson(payload))) {
    throw SyncRunError(QStringLiteral("Checksum mismatch for ") + entryLabel(entry) +
                       QStringLiteral(" — local data may be corrupted"));
  }
  // Both types build their own paths and have steps of their own, so they leave before the common
  // path below. Their cases in the switch only complete the enumeration.
  if (entry.entityType == SyncEntityType::student) co_return co_await _applyStudent(entry, payload);
  if (entry.entityType == SyncEntityType::school) co_return co_await _applySchool(entry, payload);

  const QString base = QStringLiteral("schools/") + syncSegment(entry.schoolId, QStringLiteral("school id")) +
                       QLatin1Char('/');
  // Builds for example "schools/s1/marks/m7". The entity id is checked only when this is called,
  // so attendance filed under its payload's date does not need an id that is valid as a path.
  const auto pathIn = [&](const char* collection) {
    return base + QLatin1String(collection) + QLatin1Char('/') +
           syncSegment(entry.entityId, QStringLiteral("entity id"));
  };
  switch (entry.entityType) {
    case SyncEntityType::library:
    // These two are written without reading the cloud first: the queued fields replace the stored
    // ones and no conflict rule is asked.
    case SyncEntityType::hostelAttendance: {
      const QString path =
          pathIn(entry.entityType == SyncEntityType::library ? "library_transactions" : "hostel_attendance");
      co_await _write(path, payload);
      co_return ApplyResult::applied;
    }
    case SyncEntityType::attendance: {
      QString day = entry.entityId;
      // The payload's date goes before the entity id, so two entries with different ids but the
      // same day meet in one document. A date that is present but not text, null included, is an
      // error and does not fall back to the id.
      if (payload.contains(QStringLiteral("date"))) {
        const QVariant date = payload.value(QStringLiteral("date"));
        if (date.typeId() != QMetaType::QString)
          throw SyncRunError(QStringLiteral("The \"date\" of ") + entryLabel(entry) +
                             QStringLiteral(" is not text"));
        day = date.toString();
      }
      const QString path =
          base + QStringLiteral("attendance/") + syncSegment(day, QStringLiteral("attendance day"));
      co_return co_await _applyAttendance(path, entry, payload);
    }
    case SyncEntityType::marks: co_return co_await _applyWithRules(pathIn("marks"), entry, payload);
    case SyncEntityType::homework: co_return co_await _applyWithRules(pathIn("homework"), entry, payload);
    case SyncEntityType::timetable: co_return co_await _applyWithRules(pathIn("timetable"), entry, payload);
    case SyncEntityType::fee: co_return co_await _applyWithRules(pathIn("fees_local"), entry, payload);
    case SyncEntityType::quiz: co_return co_await _applyWithRules(pathIn("quiz"), entry, payload);
    case SyncEntityType::student:
    case SyncEntityType::school: break;
  }
  throw SyncRunError(QStringLiteral("No cloud collection for ") + entryLabel(entry));
}

// Merges, so stored fields that the data does not name stay as they are. The sync time is filled
// in by the server and does not depend on this machine's clock.
QCoro::Task<> FirestoreSyncService::_write(QString path, kit::OrderedMap data) {
  cloud::Map fields = syncCloudMap(data);
  fields.insert(QStringLiteral("syncedAt"), cloud::FieldValue::serverTimestamp());
  QCoro::Task<> write = m_db.doc(path).set(fields, cloud::SetOptions::merged());
  co_await syncBoundedWrite(std::move(write), QStringLiteral("Writing ") + path);
}

// Reads the stored document, lets the rules choose and writes the chosen version. When the cloud
// side wins, its own data is written back with a new sync time and the entry still counts as
// applied.
QCoro::Task<FirestoreSyncService::ApplyResult> FirestoreSyncService::_applyWithRules(
    QString path, SyncQueueEntry entry, kit::OrderedMap payload) {
  const cloud::DocumentSnapshot stored = co_await syncRead(m_db, path);
  kit::OrderedMap data = payload;
  // A document without fields has nothing to conflict with, so the queued payload goes in as if
  // the document did not exist.
  if (stored.exists() && !stored.data().isEmpty()) {
    const ConflictOutcome outcome =
        SyncConflictRules::resolve(entry.entityType, payload, _emergency(), syncOrderedOf(stored.data()));
    // An outcome without a winner is treated like one that asks for approval, so the optional is
    // never dereferenced empty and nothing is written.
    if (outcome.needsApproval || !outcome.winner) {
      AppLogger::warning(entryLabel(entry) + QStringLiteral(" conflict needs approval: ") + outcome.reason,
                         kConflictTag);
      co_return ApplyResult::needsApproval;
    }
    data = *outcome.winner;
  }
  co_await _write(path, data);
  co_return ApplyResult::applied;
}

QCoro::Task<FirestoreSyncService::ApplyResult> FirestoreSyncService::_applyAttendance(
    QString path, SyncQueueEntry entry, kit::OrderedMap payload) {
  const cloud::DocumentReference ref = m_db.doc(path);
  // Read once before the transaction, so a repeated attempt decides under the same mode as the
  // first.
  const bool emergency = _emergency();
  const cloud::Map local = syncCloudMap(payload);
  std::optional<QString> refusal;
  // Read and written in one transaction: two classes of one day sent by overlapping runs (or
  // machines) both keep their records.
  std::function<QCoro::Task<>(cloud::Transaction&)> merge = [&](cloud::Transaction& tx) -> QCoro::Task<> {
    // Firestore may run the body again when the document changes underneath it. A refusal left
    // from an earlier attempt would otherwise be reported although the last one wrote.
    refusal.reset();
    const cloud::DocumentSnapshot stored = co_await tx.get(ref);
    if (!stored.exists() || stored.data().isEmpty()) {
      cloud::Map fields = local;
      fields.insert(QStringLiteral("syncedAt"), cloud::FieldValue::serverTimestamp());
      tx.set(ref, fields, cloud::SetOptions::merged());
      co_return;
    }
    const ConflictOutcome outcome = SyncConflictRules::resolve(SyncEntityType::attendance, payload, emergency,
                                                               syncOrderedOf(stored.data()));
    if (outcome.needsApproval || !outcome.winner) {
      refusal = outcome.reason;
      co_return;
    }
    // The outcome holds a map and not a side, so the side is found by comparing with the payload.
    // If both sides are equal, the local one counts as the winner.
    const bool localWins = *outcome.winner == payload;
    // The cloud side is taken from the snapshot and not from the outcome's map, which keeps its
    // values as the cloud client delivered them instead of converting them to variants and back.
    cloud::Map fields = localWins ? local : stored.data();
    const cloud::Value* remoteRecords = stored.data().find(QStringLiteral("records"));
    const cloud::Value* localRecords = local.find(QStringLiteral("records"));
    const bool remoteList = remoteRecords && remoteRecords->isArray();
    const bool localList = localRecords && localRecords->isArray();
    // One list is enough for a union, the other side then counting as empty. If neither side holds
    // a list, the winner's value stays as it is.
    if (remoteList || localList) {
      const cloud::Array none;
      // A merged write still replaces an array field as a whole, so the list stored here must
      // already hold both sides' records. The winner decides the other fields and the pairs that
      // both sides have.
      fields.insert(QStringLiteral("records"),
                    cloud::Value(syncRecordUnion(remoteList ? remoteRecords->toArray() : none,
                                                 localList ? localRecords->toArray() : none, localWins)));
    }
    fields.insert(QStringLiteral("syncedAt"), cloud::FieldValue::serverTimestamp());
    tx.set(ref, fields, cloud::SetOptions::merged());
  };
  QCoro::Task<> transaction = m_db.runTransaction(std::move(merge));
  co_await syncBoundedWrite(std::move(transaction), QStringLiteral("Writing ") + path);
  // Reported only after the transaction has ended, in which case its last attempt wrote nothing.
  if (refusal) {
    AppLogger::warning(entryLabel(entry) + QStringLiteral(" conflict needs approval: ") + *refusal,
                       kConflictTag);
    co_return ApplyResult::needsApproval;
  }
  co_return ApplyResult::applied;
}

// Creates the cloud student if it was made offline, settles the conflict, writes the document and
// then brings the local row in line. The local steps come last, so a failed cloud write leaves the
// local row unsynced for the next attempt.
QCoro::Task<FirestoreSyncService::ApplyResult> FirestoreSyncService::_applyStudent(SyncQueueEntry entry,
                                                                                   kit::OrderedMap payload) {
  // Removing a student is never done unattended.
  if (entry.operation == SyncOperation::delete_) co_return ApplyResult::needsApproval;
  const QString path = QStringLiteral("schools/") + syncSegment(entry.schoolId, QStringLiteral("school id")) +
                       QStringLiteral("/students/") +
                       syncSegment(entry.entityId, QStringLiteral("entity id"));
  cloud::DocumentSnapshot stored = co_await syncRead(m_db, path);
  kit::OrderedMap local = payload;
  // The prefix is needed only to draw a code. It is removed together with the id, so neither is
  // written as a field of the document.
  const QString schoolCodePrefix = payload.value(QStringLiteral("schoolCodePrefix")).toString();
  local.remove(QStringLiteral("schoolCodePrefix"));
  local.remove(QStringLiteral("id"));
  const QString codeKey = QStringLiteral("studentIdCode");
  const auto provisional = [](const QVariant& code) {
    return code.toString().startsWith(QLatin1String(StudentLocalDao::kProvisionalCodePrefix));
  };
  std::optional<QString> realCode;
  // Holds only while the cloud has no such document. Once it exists, a retry after a later failure
  // skips this block and draws no second code.
  if (!stored.exists() && provisional(local.value(codeKey))) {
    // Made offline under a provisional code: the cloud draws the school's next real code for it, as a
    // student created online gets.
    StudentProfile profile = StudentLocalDao::fromLocalJson(entry.entityId, local.toMap());
    // The entry's own ids are set on the profile, because the read after the creation looks under
    // the path built from them.
    profile.id = entry.entityId;
    profile.schoolId = entry.schoolId;
    StudentFirestoreService students(m_db);
    co_await students.createStudent(schoolCodePrefix, profile);
    // Read again to learn the code just drawn and to resolve against the new document instead of
    // the missing one.
    stored = co_await syncRead(m_db, path);
  }
  if (stored.exists()) {
    const cloud::Value* code = stored.data().find(codeKey);
    // Only a non-empty text without the provisional prefix counts as a real code; otherwise
    // realCode stays unset and the local code is left alone.
    if (code && code->isString() && !code->toString().isEmpty() && !provisional(code->toString())) {
      realCode = code->toString();
    }
  }
  // The last write made here left a server timestamp in "updatedAt", which the resolver does not
  // take as a time. A queued student with a readable time therefore wins over such a document, and
  // one without a time loses.
  kit::OrderedMap chosen =
      stored.exists() ? ConflictResolver::resolve(local, _emergency(), syncOrderedOf(stored.data())) : local;
  // A later change made offline still carries the provisional code: the cloud's real one stays.
  if (realCode && provisional(chosen.value(codeKey))) chosen.insert(codeKey, *realCode);
  cloud::Map fields = syncCloudMap(chosen);
  const cloud::Value* status = fields.find(QStringLiteral("status"));
  // Covers a missing status and a null one; a status that is already set is kept.
  if (!status || status->isNull())
    fields.insert(QStringLiteral("status"), cloud::Value(QStringLiteral("pending")));
  // Replaces the time used for the comparison above with the server's own, whichever side won.
  fields.insert(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
  fields.insert(QStringLiteral("syncedAt"), cloud::FieldValue::serverTimestamp());
  QCoro::Task<> write = m_db.doc(path).set(fields, cloud::SetOptions::merged());
  co_await syncBoundedWrite(std::move(write), QStringLiteral("Writing ") + path);
  // Runs only after the cloud write has succeeded, so the local row takes over a code that the
  // cloud document really holds.
  if (realCode) co_await m_studentDao.replaceProvisionalCode(entry.entityId, *realCode);
  co_await m_studentDao.updateSyncStatus(entry.entityId);
  co_return ApplyResult::applied;
}

// A school created offline goes through the cloud function, which receives the principal's login
// along with the school; any other change is a plain merge. A refusal as duplicate is compared
// with the stored school before anyone is asked.
QCoro::Task<FirestoreSyncService::ApplyResult> FirestoreSyncService::_applySchool(SyncQueueEntry entry,
                                                                                  kit::OrderedMap payload) {
  const QString schoolId = syncSegment(entry.entityId, QStringLiteral("school id"));
  const QString path = QStringLiteral("schools/") + schoolId;
  const QVariant savedOffline = payload.value(QStringLiteral("savedOffline"));
  const QString email = syncText(payload, "principalEmail");
  // The flag has to be a real boolean, so the text "true" does not count. Without an email the
  // function cannot be given a principal, and the entry takes the plain route.
  const bool createdOffline = savedOffline.typeId() == QMetaType::Bool && savedOffline.toBool() &&
                              entry.operation == SyncOperation::create && !email.isEmpty();
  if (!createdOffline) {
    kit::OrderedMap data = payload;
    // Removed on this route too, so the one-time password never becomes a field of the school
    // document.
    data.remove(QStringLiteral("temporaryPassword"));
    co_await _write(path, data);
    co_return ApplyResult::applied;
  }

  kit::OrderedMap data = payload;
  data.remove(QStringLiteral("savedOffline"));
  // The password travels only as an argument of its own, not inside the school's data.
  data.remove(QStringLiteral("temporaryPassword"));
  QString schoolCode = syncText(payload, "schoolCode");
  // Missing names are derived from the id: "abc1" gives the code "ABC1" and the login
  // "principal_abc1". The results are the same on each attempt, so a retry asks for the same
  // school.
  if (schoolCode.isEmpty()) schoolCode = schoolId.toUpper();
  QString loginId = syncText(payload, "principalLoginId");
  if (loginId.isEmpty()) loginId = QStringLiteral("principal_") + schoolId;
  QString password = syncText(payload, "temporaryPassword");
  if (password.isEmpty()) password = SchoolOnboardingService::_tempPassword();

  std::optional<QString> failure;
  QString failureCode;
  // Keeps the original exception, because whether to rethrow it is decided after the handlers, and
  // the read that may follow could not be awaited inside one.
  std::exception_ptr thrown;
  try {
    co_await m_functions.createSchoolWithPrincipal(schoolCode, schoolId, loginId, email, password,
                                                   syncPlainVariant(QVariant::fromValue(data)).toMap());
  } catch (const CallableException& e) {
    failure = e.message();
    failureCode = e.code();
    thrown = std::current_exception();
  } catch (...) {
    failure = kit::describeException(std::current_exception());
    thrown = std::current_exception();
  }
  if (!failure) co_return ApplyResult::applied;
  // A failure that is no duplicate, such as a lost connection, goes up unchanged and counts as an
  // attempt, so the entry can be retried.
  if (!syncIsClash(*failure, failureCode)) std::rethrow_exception(thrown);

  // An earlier attempt may have created this very school; a clash with any other record is not ours
  // to settle.
  const cloud::DocumentSnapshot existing = co_await syncRead(m_db, path);
  const kit::OrderedMap stored = syncOrderedOf(existing.data());
  // Both the code and the email must match, ignoring outer spaces and, for the email, letter case.
  // If both sides lack the code, the email alone decides; it is never empty on this route.
  const bool same =
      existing.exists() &&
      syncText(stored, "udiseCode").trimmed() == syncText(payload, "udiseCode").trimmed() &&
      syncText(stored, "principalEmail").trimmed().compare(email.trimmed(), Qt::CaseInsensitive) == 0;
  // The school is already there, so a retry after a lost answer ends as applied and not as a
  // conflict.
  if (same) co_return ApplyResult::applied;
  AppLogger::warning(entryLabel(entry) +
                         QStringLiteral(" conflict needs approval: the server refused the school (") +
                         *failure + QStringLiteral(") and it is not the one queued"),
                     kConflictTag);
  co_return ApplyResult::needsApproval;
}

// Runs on its own after a sync. It is handed the alive token and the clean-up service as
// arguments, so it can tell after its await whether the service has gone.
QCoro::Task<> FirestoreSyncService::_cleanupCheck(kit::Alive alive, SyncCleanupService* cleanup) {
  try {
    const kit::LocalDateTime now = kit::LocalDateTime::now();
    const QVariant stored = syncSettingsBox().get(QLatin1String(kLastCleanupKey));
    // Without a stored text, or with one that does not parse, the clean-up counts as due.
    if (stored.typeId() == QMetaType::QString) {
      const std::optional<kit::LocalDateTime> last = kit::LocalDateTime::parseLenient(stored.toString());
      // A time ahead of the clock (set back since) must not hold the clean-up off for good.
      if (last && *last <= now && now - *last < kCleanupInterval) co_return;
    }
    co_await cleanup->archiveAndPurge();
    if (!alive) co_return;
    // Stored only after the clean-up has returned. A run that threw leaves the old time in place
    // and stays due. The clock is read again, so the interval counts from the end of the work.
    syncSettingsBox().put(QLatin1String(kLastCleanupKey), kit::LocalDateTime::now().toIso8601());
  } catch (...) {
    // The clean-up is upkeep; the next run tries again.
  }
}
