#pragma once

#include "core/people/people_batch.h"
#include "core/people/staff_attendance.h"
#include "core/people/staff_import_row.h"
#include "core/people/staff_leave.h"
#include "core/people/staff_profile.h"
#include "kit/notifier.h"
#include "kit/provider.h"
#include "kit/stream.h"
#include "kit/task_scope.h"

#include <QByteArray>
#include <QDate>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CloudFunctionsService;
class SyncPayloadCrypto;

namespace cloud {
class CollectionReference;
class Firestore;
class QuerySnapshot;
}  // namespace cloud

// One delivery of the school's leave requests: the whole list, or the listener's error.
struct StaffLeavesFeed {
  QList<StaffLeave> leaves;
  std::optional<QString> error;
};

// One staff member written by a batch creation, and the row it came from.
struct CreatedStaffRecord {
  QString staffId;
  QString staffIdCode;
  StaffImportRow row;
};

using StaffBulkCreateResult = PeopleBatchResult<CreatedStaffRecord>;

// The only way the program reads and writes staff records, offline first. Each school has two keys in
// the "settings" box: "staff_cache_" + id (the last known list, sorted by name) and "staff_pending_" + id
// (saves and updates that have not reached the cloud, one per record id), sent again when the next live
// list of the school arrives. Both hold Aadhaar numbers, addresses and mobiles, so they are stored
// sealed with the sync queue's cipher and key; the key is read once, before the first access, and while
// it cannot be read both keys read as empty and nothing is written to them.
//
// Every id that names a document must be one path segment; another fails the call (the streams deliver
// nothing but their first, empty list).
class StaffFirestoreService {
 public:
  StaffFirestoreService(cloud::Firestore& db, SyncPayloadCrypto& crypto, CloudFunctionsService& functions)
      : m_db(db), m_crypto(crypto), m_functions(functions) {}

  static QString cacheKey(const QString& schoolId);
  static QString pendingKey(const QString& schoolId);

  // First the cached list, then one list per live change of the school's staff, each handled only after
  // the one before: cached, the pending list sent, then delivered. Records still pending stay in the
  // list until they reach the cloud. Failures of the live query are logged and not delivered.
  kit::BroadcastStream<QList<StaffProfile>> watchStaff(const QString& schoolId);
  // One read of the school's staff, sorted by name and kept as the cache; the cached list when the read
  // fails. A document that does not read is left out.
  QCoro::Task<QList<StaffProfile>> fetchStaff(QString schoolId);
  // The teachers of fetchStaff, in its order.
  QCoro::Task<QList<StaffProfile>> fetchTeachers(QString schoolId);
  // Creates (empty id: a new document id) or replaces a record by merging, shown in the cache before any
  // cloud write; queued as pending when the write fails. A new record whose staff ID code a stored
  // record of the school already holds takes the next free sequence first (its employee id and QR
  // payload follow when they were the code's). Answers the record's id.
  QCoro::Task<QString> saveStaff(StaffProfile record);
  // Merges an existing record by its id; queued as pending when the write fails.
  QCoro::Task<> updateStaff(StaffProfile record);
  // Removes the member's login first (the one the server made for the record's employee id): a login the
  // server could not remove fails the call with nothing changed, since it would still sign in. Then
  // removes the record from the cache and the pending list and deletes its document; a failed delete
  // reaches the caller (the record returns with the next live list).
  QCoro::Task<> deleteStaff(QString schoolId, QString staffId);
  // Replaces the member's presence document of the attendance's day; failures reach the caller.
  QCoro::Task<> markAttendance(QString schoolId, StaffAttendance attendance);
  // The presence documents of the school's staff for the local day of `day`; failures reach the caller.
  QCoro::Task<QList<StaffAttendance>> fetchAttendance(QString schoolId, kit::LocalDateTime day);
  // The school's leave requests, newest start first, delivered whole at every change while someone
  // listens.
  kit::BroadcastStream<StaffLeavesFeed> watchLeaves(const QString& schoolId) const;
  // Files a pending leave request of a staff member from the first to the last day (each held as its
  // local midnight) with the reason trimmed, as a new document; gives its id. No staff member, a blank
  // reason or a last day before the first raise std::invalid_argument and nothing is written; cloud
  // failures reach the caller.
  QCoro::Task<QString> requestLeave(QString schoolId, QString staffId, QString staffName, QDate first,
                                    QDate last, QString reason);

  // One new record per row, in order, each with the next staff ID code of the year after the school's
  // stored codes and those made before it in the batch (a failed row takes none), "createdAt" and
  // "importBatchId". A row that fails becomes "Row <n> (<employee id>): <error>". The cache is left to
  // the next live list.
  QCoro::Task<StaffBulkCreateResult> bulkCreateStaff(QString batchId, QList<StaffImportRow> rows,
                                                     QString schoolCode, QString schoolId);
  // deleteStaff for each id in order; answers how many succeeded.
  QCoro::Task<int> rollbackImportBatch(QString schoolId, QStringList staffIds);

  // The record a batch row becomes (id empty): teacher rows are teachers, other rows take the kind of
  // their designation; the joining date is read from yyyy-MM-dd or yyyy/MM/dd.
  static StaffProfile profileOfRow(const StaffImportRow& row, const QString& schoolId, const QString& code);

  // What the local keys hold now (empty when unreadable or while the key cannot be read). Read the key
  // first with one of the operations above.
  QList<StaffProfile> cachedStaff(const QString& schoolId) const;
  QList<StaffProfile> pendingStaff(const QString& schoolId) const;

 private:
  struct StaffWatch;

  cloud::CollectionReference _staff(const QString& schoolId) const;
  // Reads the queue key unless held; false while it cannot be read.
  QCoro::Task<bool> _ensureKey();
  QList<StaffProfile> _readList(const QString& key) const;
  void _writeList(const QString& key, const QList<StaffProfile>& staff) const;
  void _upsertCache(const StaffProfile& record) const;
  void _putPending(const StaffProfile& record) const;
  // The record with a staff ID code no record of `stored` (other than itself) holds.
  static StaffProfile _withFreeCode(const StaffProfile& record, const QList<StaffProfile>& stored);
  QCoro::Task<StaffProfile> _checkedNewCode(StaffProfile record);
  QCoro::Task<> _sendPending(QString schoolId, QList<StaffProfile> live);
  // Handles the watch's waiting live results, one after another, on this service's task scope.
  void _startDrain(std::shared_ptr<StaffWatch> watch);
  QCoro::Task<> _drainWatch(std::shared_ptr<StaffWatch> watch);
  static QList<StaffProfile> _recordsOf(const cloud::QuerySnapshot& snapshot);

  QCoro::Task<QString> _employeeIdOf(QString schoolId, QString staffId);
  QCoro::Task<> _removeLogin(QString address);

  cloud::Firestore& m_db;
  SyncPayloadCrypto& m_crypto;
  CloudFunctionsService& m_functions;
  std::optional<QByteArray> m_key;
  kit::TaskScope m_tasks;
};

// The address of the login the server makes for a staff member ("<employee id>@<school>.staff.local").
QString staffLoginAddress(const QString& employeeId, const QString& schoolId);

extern const kit::Provider<StaffFirestoreService> staffFirestoreServiceProvider;

// The live staff list of one school (watchStaff). Invalidating it restarts the stream: the cache first,
// then a new subscription. Its watchers drop it when they no longer show it.
extern const kit::Family<kit::AsyncNotifier<QList<StaffProfile>>, QString> staffListStreamProvider;
