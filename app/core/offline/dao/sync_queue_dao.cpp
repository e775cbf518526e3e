/*
 * Holds sync work in a table and moves it through its statuses. An entry comes in by insert, is
 * listed by dueForRetry or dueOfKindInEverySchool (both run _due), is taken with claim, and gets
 * its outcome from updateStatus. insert does not look for duplicates itself: hasPendingDuplicate
 * is a separate question to ask before it. Old failures leave in two stages, archiveOldFailed and
 * then deleteArchived.
 */
#include "core/offline/dao/sync_queue_dao.h"

#include "core/database/sqlite/app_database.h"
#include "core/database/sqlite/sql_rows.h"
#include "core/logging/app_logger.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {

const QString kSyncQueueDaoTag = QStringLiteral("SyncQueueDao");

}  // namespace

QCoro::Task<> SyncQueueDao::insert(SyncQueueEntry entry) {
  kit::sql::Database* db = co_await m_database.database();
  static const QString sql = sql_rows::insertStatement(
      QStringLiteral("sync_queue"), SyncQueueEntry::columns(), QStringLiteral("OR REPLACE"));
  db->exec(sql, sql_rows::valuesOf(entry.toMap(), SyncQueueEntry::columns()));
}

// Rows that are synced, failed or awaiting approval do not count, so the same content can be
// queued again once the earlier attempt has been settled.
QCoro::Task<bool> SyncQueueDao::hasPendingDuplicate(QString checksum, QString entityId, QString entityCode) {
  kit::sql::Database* db = co_await m_database.database();
  const std::optional<QVariant> found =
      db->scalar(QStringLiteral("SELECT 1 FROM sync_queue WHERE entity_id = ? AND entity_type = ? AND "
                                "checksum = ? AND status IN ('pending','running') LIMIT 1"),
                 {entityId, entityCode, checksum});
  co_return found.has_value();
}

// The pending rows under `condition` whose retry time has come, priority first, then oldest first.
QCoro::Task<std::vector<SyncQueueEntry>> SyncQueueDao::_due(QString condition, QVariantList arguments,
                                                           Payloads payloads, std::optional<int> first,
                                                           DueLength length) {
  // Copied before the first suspension, so the code after it reaches the lengths through this
  // pointer and not through the DAO.
  const std::shared_ptr<DueLengths> lengths = m_dueLengths;
  kit::sql::Database* db = co_await m_database.database();
  static const QString withPayloads = SyncQueueEntry::columns().join(QStringLiteral(", "));
  static const QString withoutPayloads = [] {
    QStringList columns = SyncQueueEntry::columns();
    columns.removeAll(QStringLiteral("payload_json"));
    return columns.join(QStringLiteral(", "));
  }();
  const bool included = payloads == Payloads::included;
  // The rowid comes first, so the entry's own columns start at index 1, the offset given to
  // fromStatement below. The condition is SQL text supplied by the two callers; their values are
  // bound, not pasted in.
  const QString sql = QStringLiteral(
                          "SELECT rowid, %1 FROM sync_queue WHERE status = 'pending'"
                          " AND (next_retry_at IS NULL OR next_retry_at <= ?) AND %2 ORDER "
                          "BY priority ASC, created_at ASC%3")
                          .arg(included ? withPayloads : withoutPayloads, condition,
                               first ? QStringLiteral(" LIMIT ?") : QString());
  // Binding follows the question marks: the current time, then the condition's value, then the
  // limit. A school's first 20 rows bind as time, school id, 20.
  arguments.prepend(kit::LocalDateTime::now().toIso8601());
  // SQLite takes a negative LIMIT as no limit at all, so -1 is raised to 0 and yields no rows.
  if (first) arguments << std::max(0, *first);
  std::vector<SyncQueueEntry> due;
  const std::size_t expected = ((*lengths).*length).load();
  // With 3,000 rows seen last time and a limit of 20, room is made for 20; without a limit, for
  // 3,000. The length is only a hint, and a longer list still grows as needed.
  due.reserve(first ? std::min(expected, static_cast<std::size_t>(std::max(0, *first))) : expected);
  std::vector<std::pair<qint64, QString>> unreadable;  // rowid (an id may be what is broken), reason
  {
    // The inner block ends the statement and the hold on the connection before the updates below
    // run, which is why unreadable rows are gathered first and failed afterwards.
    const kit::sql::CachedStatement rows = db->prepared(sql);
    rows->bindAll(arguments);
    const kit::sql::HeldConnection held(*db);
    // The rows were mostly written within hours of each other: their times share a few offsets.
    const kit::LocalOffsetBatch offsets;
    while (rows->step()) {
      try {
        due.push_back(SyncQueueEntry::fromStatement(*rows, held, 1, included, due.empty() ? nullptr : &due.back()));
      } catch (const std::exception& e) {
        unreadable.emplace_back(rows->integer(0), QString::fromStdString(e.what()));
      }
    }
  }
  ((*lengths).*length).store(due.size());
  // Once failed, the row no longer matches status = 'pending', so later reads do not stumble over
  // it again.
  for (const auto& [rowid, reason] : unreadable) {
    const QString error = QStringLiteral("Unreadable queue row: ") + reason;
    AppLogger::warning(error, kSyncQueueDaoTag);
    db->exec(QStringLiteral("UPDATE sync_queue SET status = ?, last_error = ? WHERE rowid = ?"),
             {syncCode(SyncRecordStatus::failed), error, rowid});
  }
  co_return due;
}

// Has its own length counter, so a long list for a school does not inflate the room made for reads
// by kind.
QCoro::Task<std::vector<SyncQueueEntry>> SyncQueueDao::dueForRetry(QString schoolId, Payloads payloads,
                                                                  std::optional<int> first) {
  QVariantList arguments;
  arguments << schoolId;
  co_return co_await _due(QStringLiteral("school_id = ?"), arguments, payloads, first, &DueLengths::ofSchool);
}

// Rows of different schools share one order here, so `first` cuts across all of them and a school
// may get no rows.
QCoro::Task<std::vector<SyncQueueEntry>> SyncQueueDao::dueOfKindInEverySchool(QString entityCode,
                                                                             Payloads payloads,
                                                                             std::optional<int> first) {
  QVariantList arguments;
  arguments << entityCode;
  co_return co_await _due(QStringLiteral("entity_type = ?"), arguments, payloads, first, &DueLengths::ofKind);
}

QCoro::Task<QString> SyncQueueDao::payloadOf(QString id) {
  kit::sql::Database* db = co_await m_database.database();
  const std::optional<QVariant> payload =
      db->scalar(QStringLiteral("SELECT payload_json FROM sync_queue WHERE id = ?"), {id});
  // A row whose payload is NULL throws just like a missing row; an empty text is returned as a
  // payload.
  if (!payload || payload->isNull()) {
    throw std::runtime_error(("The queue entry " + id + " has no stored payload").toStdString());
  }
  co_return payload->toString();
}

QCoro::Task<bool> SyncQueueDao::claim(QString id) {
  kit::sql::Database* db = co_await m_database.database();
  // The test for pending and the change to running are one statement, so of two runs claiming the
  // same row only one changes it.
  db->exec(QStringLiteral("UPDATE sync_queue SET status = ? WHERE id = ? AND status = ?"),
           {syncCode(SyncRecordStatus::running), id, syncCode(SyncRecordStatus::pending)});
  // Read straight after the update with no suspension between, since the count belongs to the
  // latest change on the connection.
  co_return db->changes() == 1;
}

// Sets the status whatever it was before, unlike claim. Each given value adds a piece of SQL and
// its argument together, with the id last: a retryCount and a nextRetryAt give four bound values,
// status, count, time and id. A value not given cannot clear its column.
QCoro::Task<> SyncQueueDao::updateStatus(QString id, SyncRecordStatus status, StatusChange change) {
  kit::sql::Database* db = co_await m_database.database();
  QString sql = QStringLiteral("UPDATE sync_queue SET status = ?");
  QVariantList values{syncCode(status)};
  if (change.retryCount) {
    sql += QStringLiteral(", retry_count = ?");
    values << *change.retryCount;
  }
  if (change.lastError) {
    sql += QStringLiteral(", last_error = ?");
    values << *change.lastError;
  }
  if (change.syncedAt) {
    sql += QStringLiteral(", synced_at = ?");
    values << change.syncedAt->toIso8601();
  }
  if (change.nextRetryAt) {
    sql += QStringLiteral(", next_retry_at = ?");
    values << change.nextRetryAt->toIso8601();
  }
  sql += QStringLiteral(" WHERE id = ?");
  values << id;
  db->exec(sql, values);
}

// The checksum has to change with the payload, because hasPendingDuplicate compares it. The status
// is untouched, so the row keeps its place in the queue.
QCoro::Task<> SyncQueueDao::replacePayload(QString id, QString payloadJson, QString checksum) {
  kit::sql::Database* db = co_await m_database.database();
  // Secure delete zeroes the freed bytes of the old value in the pages this update writes; the
  // checkpoint then moves them into the file and empties the log, whose older frames still held it.
  db->execScript(QStringLiteral("PRAGMA secure_delete = ON;"));
  db->exec(QStringLiteral("UPDATE sync_queue SET payload_json = ?, checksum = ? WHERE id = ?"),
           {payloadJson, checksum, id});
  db->rows(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  db->execScript(QStringLiteral("PRAGMA secure_delete = OFF;"));
}

QCoro::Task<SyncCounts> SyncQueueDao::counts(std::optional<QString> schoolId) {
  kit::sql::Database* db = co_await m_database.database();
  QString sql = QStringLiteral("SELECT status, COUNT(*) as c FROM sync_queue ");
  QVariantList values;
  if (schoolId) {
    sql += QStringLiteral("WHERE school_id = ?");
    values << *schoolId;
  }
  sql += QStringLiteral(" GROUP BY status");
  // A status without rows produces no group and keeps its initial 0. Groups of pending 4 and
  // failed 1 leave the other three fields at 0.
  SyncCounts counts;
  for (const QVariantList& group : db->rows(sql, values)) {
    const QString code = group.value(0).toString();
    const int n = group.value(1).toInt();
    if (code == syncCode(SyncRecordStatus::synced)) counts.synced = n;
    if (code == syncCode(SyncRecordStatus::pending)) counts.pending = n;
    if (code == syncCode(SyncRecordStatus::running)) counts.running = n;
    if (code == syncCode(SyncRecordStatus::failed)) counts.failed = n;
    if (code == syncCode(SyncRecordStatus::needsApproval)) counts.needsApproval = n;
  }
  co_return counts;
}

// The status stays failed; only archived_at is set. Skipping rows that already have it keeps their
// first archive time, so repeated calls do not postpone deleteArchived.
QCoro::Task<int> SyncQueueDao::archiveOldFailed(std::chrono::seconds age) {
  kit::sql::Database* db = co_await m_database.database();
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  db->exec(
      QStringLiteral("UPDATE sync_queue SET archived_at = ? WHERE status = 'failed' AND archived_at IS NULL "
                     "AND created_at < ?"),
      {now.toIso8601(), (now - age).toIso8601()});
  co_return db->changes();
}

// Looks only at the archive time, not at created_at: a row archived on day 30 goes with an age of
// 10 days once day 40 has passed.
QCoro::Task<int> SyncQueueDao::deleteArchived(std::chrono::seconds age) {
  kit::sql::Database* db = co_await m_database.database();
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  db->exec(QStringLiteral("DELETE FROM sync_queue WHERE archived_at IS NOT NULL AND archived_at < ?"),
           {(now - age).toIso8601()});
  co_return db->changes();
}
