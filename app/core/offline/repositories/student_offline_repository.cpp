/*
 * Saves students on the device first and leaves a queue entry that carries each change to the
 * cloud. Both writes follow one order: remember the stored row, overwrite it, enqueue, and put the
 * old row back if enqueueing fails, so that no local change stays without its queue entry. A
 * create then also tries the cloud at once when the network allows; success marks the queue entry
 * synced and brings the cloud's student code into the local row, while a failure or timeout is
 * only logged. The providers at the end build the repository and expose the queued students per
 * school.
 */
#include "core/offline/repositories/student_offline_repository.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/database/sqlite/app_database.h"
#include "core/functions/cloud_functions_service.h"
#include "core/logging/app_logger.h"
#include "core/network/network_info.h"
#include "core/people/student_firestore_service.h"
#include "core/sync/offline_settings_service.h"
#include "core/sync/sync_queue_service.h"
#include "kit/async.h"
#include "kit/clock.h"

#include <QSet>
#include <QUuid>

#include <exception>

namespace {

const QString kStudentRepositoryTag = QStringLiteral("StudentOfflineRepository");
// Applied separately to the cloud create and to the read that follows it, so a direct create can
// wait up to twice this long.
constexpr std::chrono::milliseconds kCloudLimit{CloudFunctionsService::kTimeoutMs};

// The part of the payload that create and update share; each adds updatedAt, and create also the
// school's code prefix.
kit::OrderedMap studentPayload(const StudentProfile& profile) {
  kit::OrderedMap payload = StudentLocalDao::toLocalJson(profile);
  payload.insert(QStringLiteral("id"), profile.id);
  return payload;
}

// Works only inside a catch block: elsewhere std::current_exception() is null and there is nothing
// to describe.
QString describeStudentFailure() {
  return kit::describeException(std::current_exception());
}

// Copies the rows into a QList, the type the provider publishes. Only the pointer is kept across
// the suspension, so the repository must outlive the task.
QCoro::Task<QList<StudentProfile>> readQueuedStudents(StudentOfflineRepository* repository, QString schoolId) {
  const std::vector<StudentProfile> rows = co_await repository->queuedStudents(std::move(schoolId));
  co_return QList<StudentProfile>(rows.begin(), rows.end());
}

}  // namespace

StudentOfflineRepository::StudentOfflineRepository(AppDatabase& database,
                                                   StudentFirestoreService& cloudStudents,
                                                   SyncQueueService& queue, OfflineSettingsService& settings,
                                                   NetworkInfo& network, cloud::Firestore& db)
    : m_dao(database),
      m_cloudStudents(cloudStudents),
      m_queue(queue),
      m_settings(settings),
      m_network(network),
      m_db(db) {}

QCoro::Task<QString> StudentOfflineRepository::_provisionalCode(QString schoolId) {
  const std::vector<StudentProfile> students = co_await m_dao.listBySchool(schoolId);
  QSet<QString> taken;
  for (const StudentProfile& s : students) taken.insert(s.studentIdCode);
  qint64 millis = kit::Clock::instance().nowMicros() / 1000;
  const QString prefix = QLatin1String(StudentLocalDao::kProvisionalCodePrefix);
  while (taken.contains(prefix + QString::number(millis))) ++millis;
  co_return prefix + QString::number(millis);
}

QCoro::Task<QString> StudentOfflineRepository::createStudent(QString schoolCodePrefix,
                                                             StudentProfile profile) {
  // The id is fixed before anything is stored, because the local row, the queue entry and the
  // return value all use it.
  if (profile.id.isEmpty()) profile.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  if (profile.studentIdCode.isEmpty()) profile.studentIdCode = co_await _provisionalCode(profile.schoolId);

  // Must be read before the upsert overwrites the row. It is empty for a student not stored yet,
  // and restore is given that too.
  const std::optional<StudentLocalDao::StoredRow> previous = co_await m_dao.storedRow(profile.id);
  co_await m_dao.upsert(profile);
  kit::OrderedMap payload = studentPayload(profile);
  payload.insert(QStringLiteral("schoolCodePrefix"), schoolCodePrefix);
  payload.insert(QStringLiteral("updatedAt"), kit::LocalDateTime::now().toIso8601());
  QString entryId;
  // The exception is carried out of the handler because C++ does not allow co_await inside a catch
  // block, and the rollback has to await.
  std::exception_ptr failure;
  try {
    entryId = co_await m_queue.enqueue(profile.id, SyncEntityType::student, SyncOperation::create, payload,
                                       profile.schoolId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await m_dao.restore(profile.id, previous);
    std::rethrow_exception(failure);
  }

  const bool online = co_await m_network.isConnected();
  // In slow internet mode the direct attempt is skipped even when online, and the record waits for
  // the queue.
  if (online && !m_settings.current().slowInternetMode) {
    try {
      co_await _createInCloud(schoolCodePrefix, profile, entryId);
    } catch (...) {
      // The queue entry still carries the record to the cloud.
      AppLogger::warning(QStringLiteral("Direct create of student ") + profile.id +
                             QStringLiteral(" failed, left to the sync run: ") + describeStudentFailure(),
                         kStudentRepositoryTag);
    }
  }
  // Reached whether or not the direct create worked: once the row and its queue entry exist, cloud
  // trouble does not fail the call.
  co_return profile.id;
}

// Creates the student in the cloud, settles the queue entry, then reads the document back for its
// final code. An exception from the create itself goes to createStudent's handler, with the queue
// entry still unsettled.
QCoro::Task<> StudentOfflineRepository::_createInCloud(QString schoolCodePrefix, StudentProfile profile,
                                                       QString entryId) {
  // A write the REST client holds until it can send completes only then; past the limit the queue
  // entry stays the record's way to the cloud.
  QCoro::Task<QString> create = m_cloudStudents.createStudent(schoolCodePrefix, profile);
  // No value means the limit ran out; an error of the create arrives as an exception instead.
  const std::optional<QString> created = co_await kit::withTimeout(std::move(create), kCloudLimit);
  if (!created) {
    AppLogger::warning(QStringLiteral("Direct create of student ") + profile.id +
                           QStringLiteral(" timed out, left to the sync run"),
                       kStudentRepositoryTag);
    co_return;
  }
  // Sent already: the queued create would only put the provisional code over the cloud's.
  if (!entryId.isEmpty()) co_await m_queue.markSynced(entryId);
  std::optional<QString> cloudCode;
  // The create has succeeded by now, so a failed read is only logged, and the local row is still
  // updated below.
  try {
    const cloud::DocumentReference doc =
        m_db.doc(QStringLiteral("schools/") + profile.schoolId + QStringLiteral("/students/") + *created);
    QCoro::Task<cloud::DocumentSnapshot> read = doc.get();
    const std::optional<cloud::DocumentSnapshot> snap =
        co_await kit::withTimeout(std::move(read), kCloudLimit);
    if (snap) {
      const std::optional<cloud::Value> code = snap->get(QStringLiteral("studentIdCode"));
      // A missing, non-text or empty code leaves cloudCode unset, so the code already on the
      // device is not replaced by a blank.
      if (code && code->isString() && !code->toString().isEmpty()) cloudCode = code->toString();
    }
  } catch (...) {
    AppLogger::warning(QStringLiteral("The cloud code of student ") + profile.id +
                           QStringLiteral(" could not be read: ") + describeStudentFailure(),
                       kStudentRepositoryTag);
  }
  // With a cloud code the whole row is rewritten with it; without one only the sync status is
  // touched and the present code stays.
  if (cloudCode) {
    profile.studentIdCode = *cloudCode;
    co_await m_dao.upsertSynced(profile);
  } else {
    co_await m_dao.updateSyncStatus(profile.id);
  }
}

// Unlike a create, this makes no direct cloud attempt, even when online: the update travels
// through the queue alone.
QCoro::Task<> StudentOfflineRepository::updateStudent(StudentProfile profile) {
  const std::optional<StudentLocalDao::StoredRow> previous = co_await m_dao.storedRow(profile.id);
  co_await m_dao.upsert(profile);
  kit::OrderedMap payload = studentPayload(profile);
  payload.insert(QStringLiteral("updatedAt"), kit::LocalDateTime::now().toIso8601());
  std::exception_ptr failure;
  try {
    co_await m_queue.enqueue(profile.id, SyncEntityType::student, SyncOperation::update, payload,
                             profile.schoolId);
  } catch (...) {
    failure = std::current_exception();
  }
  // Puts the earlier row back before the error reaches the caller, who then sees the student as it
  // was before the call.
  if (failure) {
    co_await m_dao.restore(profile.id, previous);
    std::rethrow_exception(failure);
  }
}

// The arguments follow the constructor's order; the reachability provider supplies its
// NetworkInfo.
const kit::Provider<StudentOfflineRepository> studentOfflineRepositoryProvider{
    "studentOfflineRepositoryProvider", [](kit::Ref& ref) {
      return std::make_shared<StudentOfflineRepository>(
          ref.read(appDatabaseProvider), ref.read(studentFirestoreServiceProvider),
          ref.read(syncQueueServiceProvider), ref.read(offlineSettingsServiceProvider),
          ref.read(cloudReachabilityProvider), ref.read(cloudAppProvider).firestore());
    }};

// A family keyed by school id, so each school has its own asynchronous list.
const kit::Family<kit::AsyncNotifier<QList<StudentProfile>>, QString> queuedStudentsProvider =
    kit::futureFamily<QList<StudentProfile>, QString>(
        QStringLiteral("queuedStudentsProvider"), [](kit::Ref& ref, QString schoolId) {
          return readQueuedStudents(&ref.read(studentOfflineRepositoryProvider), std::move(schoolId));
        });
