/*
 * Stores records in one SQLite table, keyed by area and id, with the data encoded to bytes by the
 * codec. Writes go through put, which add calls once it has found an unused id; get and list turn
 * rows back into records through recordOf.
 */
#include "cloud/embedded/server_store.h"

#include "cloud/field_path.h"
#include "cloud/value_codec.h"
#include "kit/clock.h"
#include "kit/sqlite.h"

namespace cloud {

namespace {

// Reads columns by position, so the SELECTs in get and list must keep the order id, owner, data,
// created_micros.
ServerStore::Record recordOf(const QVariantList& row) {
  return ServerStore::Record{row.value(0).toString(), row.value(1).toString(),
                             codec::decodeStored(row.value(2).toByteArray().toStdString()),
                             row.value(3).toLongLong()};
}

}  // namespace

ServerStore::ServerStore(kit::sql::Database& db) : m_db(db) {
  m_db.execScript(QStringLiteral(R"(
    CREATE TABLE IF NOT EXISTS server_records(
      area TEXT NOT NULL,
      id TEXT NOT NULL,
      owner TEXT NOT NULL,
      data BLOB NOT NULL,
      created_micros INTEGER NOT NULL,
      seq INTEGER NOT NULL,
      PRIMARY KEY(area, id)
    );
    CREATE INDEX IF NOT EXISTS server_records_by_owner ON server_records(area, owner, seq);
  )"));
}

QString ServerStore::add(const QString& area, const QString& owner, const Map& data) {
  // put would replace a record already stored under this id, hence the search for an unused one.
  QString id = paths::generateId();
  while (get(area, id)) id = paths::generateId();
  put(area, id, owner, data);
  return id;
}

void ServerStore::put(const QString& area, const QString& id, const QString& owner, const Map& data) {
  const QByteArray stored = QByteArray::fromStdString(codec::encodeStored(data));
  // The number runs over the whole table, not per area; an empty table starts at 1. Replacing a
  // record leaves created_micros and seq as they were, so it keeps its place in list.
  const qint64 now = kit::Clock::instance().nowMicros();
  // The sequence keeps the order of records made within one clock tick.
  m_db.exec(QStringLiteral(R"(
    INSERT INTO server_records(area, id, owner, data, created_micros, seq)
    VALUES(?, ?, ?, ?, ?, (SELECT COALESCE(MAX(seq), 0) + 1 FROM server_records))
    ON CONFLICT(area, id) DO UPDATE SET owner = excluded.owner, data = excluded.data
  )"),
            {area, id, owner, stored, now});
}

std::optional<ServerStore::Record> ServerStore::get(const QString& area, const QString& id) const {
  const std::vector<QVariantList> rows = m_db.rows(
      QStringLiteral("SELECT id, owner, data, created_micros FROM server_records WHERE area = ? AND id = ?"),
      {area, id});
  if (rows.empty()) return std::nullopt;
  return recordOf(rows.front());
}

// The index on area, owner and seq covers both the filter and the order. An owner without records
// gets an empty list.
std::vector<ServerStore::Record> ServerStore::list(const QString& area, const QString& owner) const {
  std::vector<Record> out;
  for (const QVariantList& row :
       m_db.rows(QStringLiteral("SELECT id, owner, data, created_micros FROM server_records "
                                "WHERE area = ? AND owner = ? ORDER BY seq"),
                 {area, owner})) {
    out.push_back(recordOf(row));
  }
  return out;
}

bool ServerStore::remove(const QString& area, const QString& id) {
  // Looked up before the delete, since afterwards nothing would tell whether the record was there.
  const bool existed = get(area, id).has_value();
  m_db.exec(QStringLiteral("DELETE FROM server_records WHERE area = ? AND id = ?"), {area, id});
  return existed;
}

}  // namespace cloud
