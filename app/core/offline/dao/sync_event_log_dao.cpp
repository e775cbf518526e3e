/*
 * Appends sync events to a log table and counts those of the last 24 hours by type. log fills an
 * entry and stores it through its column list; summary then filters on the created_at text written
 * there and leaves the counting to SQL.
 */
#include "core/offline/dao/sync_event_log_dao.h"

#include "core/database/sqlite/app_database.h"
#include "core/database/sqlite/sql_rows.h"

#include <QStringList>
#include <QUuid>

#include <chrono>

const kit::Provider<SyncEventLogDao> syncEventLogDaoProvider{
    "syncEventLogDaoProvider",
    [](kit::Ref& ref) { return std::make_shared<SyncEventLogDao>(ref.read(appDatabaseProvider)); }};

QCoro::Task<> SyncEventLogDao::log(QString entityType, SyncEventType eventType, QString schoolId,
                                   Details details) {
  kit::sql::Database* db = co_await m_database.database();
  SyncEventLogEntry entry;
  entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  entry.schoolId = schoolId;
  // A null QString leaves the entity type unset, while an empty but non-null one is stored as
  // empty text.
  if (!entityType.isNull()) entry.entityType = entityType;
  entry.entityId = details.entityId;
  entry.eventType = eventType;
  entry.message = details.message;
  entry.durationMs = details.durationMs;
  entry.createdAt = kit::LocalDateTime::now();
  // Built once and reused. The same column list shapes the statement and the values, which keeps
  // them in step.
  static const QString sql =
      sql_rows::insertStatement(QStringLiteral("sync_event_log"), SyncEventLogEntry::columns());
  db->exec(sql, sql_rows::valuesOf(entry.toMap(), SyncEventLogEntry::columns()));
}

QCoro::Task<std::map<SyncEventType, int>> SyncEventLogDao::summary(std::optional<QString> schoolId) {
  kit::sql::Database* db = co_await m_database.database();
  // A rolling window, not the calendar day. The bound is formatted like created_at because the two
  // are compared as stored text.
  const kit::LocalDateTime since = kit::LocalDateTime::now() - std::chrono::seconds(86'400);
  QString sql = QStringLiteral("SELECT event_type, COUNT(*) as c FROM sync_event_log WHERE created_at >= ?");
  QVariantList values{since.toIso8601()};
  if (schoolId) {
    sql += QStringLiteral(" AND school_id = ?");
    values << *schoolId;
  }
  sql += QStringLiteral(" GROUP BY event_type");
  // Types without events get no key, so a caller must read a missing key as zero.
  std::map<SyncEventType, int> byType;
  for (const QVariantList& group : db->rows(sql, values)) {
    byType[syncEventTypeFromCode(group.value(0))] = group.value(1).toInt();
  }
  co_return byType;
}
