#include "cloud/embedded/document_store.h"

#include "cloud/cloud_exception.h"
#include "cloud/value_codec.h"
#include "kit/clock.h"
#include "kit/sqlite.h"

#include <algorithm>
#include <cmath>

namespace cloud {

namespace {

// SQLite joins at most 64 tables, and the time to plan a join grows steeply with its size
// (some 20 ms for 62 filters, under 1 ms for 8): the equality filters past this many are left
// to the check in memory that every row passes anyway.
constexpr int kMaxJoinedFilters = 16;

// Ranks whose stored index value orders exactly as the service orders them.
bool isScalarRank(int rank) {
  return rank <= 5;
}

// The index form of a value: its type rank and a SQLite value that orders like the service
// within that rank (NULL for NaN, arrays, maps and geo points).
QVariant indexValue(const Value& v) {
  switch (v.type()) {
    case Value::Type::Boolean: return qint64(v.toBool() ? 1 : 0);
    case Value::Type::Integer: return QVariant::fromValue<qint64>(v.toInt());
    case Value::Type::Double: return std::isnan(v.toDouble()) ? QVariant() : QVariant(v.toDouble());
    case Value::Type::Timestamp: return QVariant::fromValue<qint64>(v.toTimestamp()->micros);
    case Value::Type::String: return v.toString();
    case Value::Type::Bytes: return v.toBytes();
    case Value::Type::Reference: return v.toReference()->path;
    default: return QVariant();
  }
}

bool pushable(const Value& v) {
  if (v.type() == Value::Type::Double && !std::isfinite(v.toDouble())) return false;
  return isScalarRank(typeOrder(v)) || v.type() == Value::Type::Reference;
}

void indexFields(const Map& fields, const QString& prefix,
                 std::vector<std::pair<QString, const Value*>>& out) {
  for (const auto& [k, v] : fields) {
    const QString path = prefix.isEmpty() ? FieldPath(QStringList{k}).canonical()
                                          : prefix + QLatin1Char('.') + FieldPath(QStringList{k}).canonical();
    out.emplace_back(path, &v);
    if (v.isMap()) indexFields(v.toMap(), path, out);
  }
}

DocumentData rowToDoc(kit::sql::Statement& st, int first) {
  DocumentData d;
  d.path = st.text(first);
  d.fields = codec::decodeStored(st.blob(first + 1).toStdString());
  d.createMicros = st.integer(first + 2);
  d.updateMicros = st.integer(first + 3);
  return d;
}

}  // namespace

DocumentStore::DocumentStore(kit::sql::Database& db) : m_db(db) {
  createSchema(db);
  // Ordered queries hop between the field index and the documents all over the file; with
  // SQLite's default 2 MB page cache a school-sized collection is read from disk on every query.
  db.execScript(QStringLiteral("PRAGMA cache_size = -32768;"));
}

void DocumentStore::createSchema(kit::sql::Database& db) {
  db.execScript(QStringLiteral(R"(
    CREATE TABLE IF NOT EXISTS documents(
      id INTEGER PRIMARY KEY,
      path TEXT NOT NULL UNIQUE,
      parent TEXT NOT NULL,
      collection_id TEXT NOT NULL,
      doc_id TEXT NOT NULL,
      fields TEXT NOT NULL,
      create_time INTEGER NOT NULL,
      update_time INTEGER NOT NULL);
    CREATE INDEX IF NOT EXISTS documents_parent ON documents(parent, doc_id);
    CREATE INDEX IF NOT EXISTS documents_group ON documents(collection_id, path);
    CREATE TABLE IF NOT EXISTS field_index(
      doc INTEGER NOT NULL,
      parent TEXT NOT NULL,
      field TEXT NOT NULL,
      rank INTEGER NOT NULL,
      value,
      doc_id TEXT NOT NULL);
    DROP INDEX IF EXISTS field_index_order;
    DROP INDEX IF EXISTS field_index_doc;
    CREATE INDEX IF NOT EXISTS field_index_walk ON field_index(parent, field, rank, value, doc_id, doc);
    CREATE INDEX IF NOT EXISTS field_index_doc_value ON field_index(doc, field, rank, value, parent);
  )"));
}

std::optional<DocumentData> DocumentStore::get(const QString& path) {
  const kit::sql::CachedStatement lease =
      m_db.prepared(QStringLiteral("SELECT path, fields, create_time, update_time FROM documents WHERE path = ?"));
  kit::sql::Statement& st = *lease;
  st.bind(1, path);
  if (!st.step()) return std::nullopt;
  return rowToDoc(st, 0);
}

std::vector<DocumentData> DocumentStore::query(const QuerySpec& q) {
  const std::vector<OrderBy> orders = q.normalizedOrders();
  QString sql = QStringLiteral("SELECT d.path, d.fields, d.create_time, d.update_time");
  QString from = QStringLiteral(" FROM documents d");
  QString where;
  QVariantList args;

  if (q.allDescendants) {
    // Collection groups are evaluated over the group's documents; a query without a collection id
    // (every document below its parent) over the parent's path range.
    QStringList conditions;
    if (!q.collectionId.isEmpty()) {
      conditions << QStringLiteral("d.collection_id = ?");
      args << q.collectionId;
    }
    if (!q.parentPath.isEmpty()) {
      conditions << QStringLiteral("d.path > ? AND d.path < ?");
      args << q.parentPath + QLatin1Char('/') << q.parentPath + QLatin1Char('0');
    }
    if (!conditions.isEmpty()) where = QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    const kit::sql::CachedStatement lease = m_db.prepared(sql + from + where);
    kit::sql::Statement& st = *lease;
    st.bindAll(args);
    std::vector<DocumentData> all;
    while (st.step()) all.push_back(rowToDoc(st, 0));
    return q.run(std::move(all));
  }

  const QString parent = q.collectionPath();
  // One field order (plus the implicit id order in the same direction) is read in index order.
  const bool orderByField =
      orders.size() == 2 && !orders[0].field.isDocumentId() && orders[0].descending == orders[1].descending;
  const bool orderById = orders.size() == 1;
  const bool streamed = (orderByField || orderById) && !q.limitToLast;
  const char* dir = orders.back().descending ? "DESC" : "ASC";

  QVariantList joinArgs;
  // An ordered query walks the ordered field's index (which carries the row id, so the walk
  // never leaves it); the equality filters are checked on that row id before the document
  // itself is read, so only the rows returned touch the documents table.
  const QString key = orderByField ? QStringLiteral("o.doc") : QStringLiteral("d.id");
  if (orderByField) {
    from = QStringLiteral(" FROM field_index o INDEXED BY field_index_walk");
  }
  int alias = 0;
  // Each equality filter only checks the row in hand: it must be looked up by document, or the
  // planner scans every document of that value once per outer row.
  for (const Filter& f : q.filters) {
    if (alias >= kMaxJoinedFilters) break;
    if (f.op != Op::Equal || f.field.isDocumentId() || !pushable(f.value)) continue;
    const QString a = QStringLiteral("e%1").arg(alias++);
    from += QStringLiteral(
                " CROSS JOIN field_index %1 INDEXED BY field_index_doc_value"
                " ON %1.doc = %2 AND %1.parent = ? AND %1.field = ? AND %1.rank = ?")
                .arg(a, key);
    joinArgs << parent << f.field.canonical() << typeOrder(f.value);
    if (!f.value.isNull()) {
      from += QStringLiteral(" AND %1.value = ?").arg(a);
      joinArgs << indexValue(f.value);
    }
  }
  QString orderSql;
  if (orderByField) {
    from += QStringLiteral(" CROSS JOIN documents d ON d.id = o.doc");
    where = QStringLiteral(" WHERE o.parent = ? AND o.field = ?");
    args << parent << orders[0].field.canonical();
    sql += QStringLiteral(", o.rank");
    auto boundSql = [&](const std::optional<Bound>& b, bool lower) {
      if (!b || b->values.empty() || !pushable(b->values[0]) || b->values[0].isNull()) return;
      const bool upward = lower != orders[0].descending;  // rows at or after the bound in index order
      where += upward ? QStringLiteral(" AND (o.rank > ? OR (o.rank = ? AND o.value >= ?))")
                      : QStringLiteral(" AND (o.rank < ? OR (o.rank = ? AND o.value <= ?))");
      const int r = typeOrder(b->values[0]);
      args << r << r << indexValue(b->values[0]);
    };
    boundSql(q.start, true);
    boundSql(q.end, false);
    orderSql = QStringLiteral(" ORDER BY o.rank %1, o.value %1, o.doc_id %1").arg(QLatin1String(dir));
  } else {
    where = QStringLiteral(" WHERE d.parent = ?");
    args << parent;
    if (orderById) orderSql = QStringLiteral(" ORDER BY d.doc_id %1").arg(QLatin1String(dir));
  }

  const kit::sql::CachedStatement lease = m_db.prepared(sql + from + where + orderSql);
  kit::sql::Statement& st = *lease;
  st.bindAll(joinArgs + args);
  std::vector<DocumentData> out;
  if (!streamed) {
    std::vector<DocumentData> all;
    while (st.step()) all.push_back(rowToDoc(st, 0));
    return q.run(std::move(all));
  }

  const int limit = q.limit.value_or(std::numeric_limits<int>::max());
  std::vector<DocumentData> group;  // rows of a rank whose index value does not order them
  int groupRank = -1;
  auto flush = [&] {
    std::stable_sort(group.begin(), group.end(),
                     [&](const DocumentData& a, const DocumentData& b) { return q.compare(a, b) < 0; });
    for (DocumentData& d : group) {
      if (static_cast<int>(out.size()) < limit) out.push_back(std::move(d));
    }
    group.clear();
    groupRank = -1;
  };
  while (static_cast<int>(out.size()) < limit && st.step()) {
    const int rank = orderByField ? static_cast<int>(st.integer(4)) : 0;
    if (groupRank >= 0 && rank != groupRank) flush();
    if (static_cast<int>(out.size()) >= limit) break;
    DocumentData d = rowToDoc(st, 0);
    if (!q.matches(d) || !q.afterStart(d) || !q.beforeEnd(d)) continue;
    if (orderByField && !isScalarRank(rank)) {
      groupRank = rank;
      group.push_back(std::move(d));
    } else {
      out.push_back(std::move(d));
    }
  }
  if (!group.empty()) flush();
  return out;
}

qint64 DocumentStore::_nextCommitMicros() {
  m_lastCommit = std::max(kit::Clock::instance().nowMicros(), m_lastCommit + 1);
  return m_lastCommit;
}

Timestamp DocumentStore::commit(const std::vector<Write>& writes,
                                const std::map<QString, qint64>& readVersions) {
  Timestamp commitTime;
  m_db.transaction([&] {
    for (const auto& [path, version] : readVersions) {
      const std::optional<DocumentData> now = get(path);
      const qint64 current = now ? now->updateMicros : 0;
      if (current != version) {
        throw CloudException(QStringLiteral("aborted"),
                             QStringLiteral("The document %1 changed during the transaction").arg(path));
      }
    }
    commitTime = Timestamp{_nextCommitMicros()};
    _applyAll(writes, commitTime, false);
  });
  return commitTime;
}

void DocumentStore::applyLocally(const std::vector<Write>& writes) {
  m_db.transaction([&] { _applyAll(writes, Timestamp::now(), true); });
}

void DocumentStore::_applyAll(const std::vector<Write>& writes, Timestamp time, bool local) {
  // Later writes in one commit see the results of earlier ones.
  std::map<QString, std::optional<DocumentData>> state;
  for (const Write& w : writes) {
    auto it = state.find(w.path);
    if (it == state.end()) it = state.emplace(w.path, get(w.path)).first;
    std::optional<Map> current;
    if (it->second) current = it->second->fields;
    std::optional<Map> next;
    try {
      next = applyWrite(w, current, time);
    } catch (const CloudException& e) {
      // The local copy may not hold the document at all: whether it exists is the service's call.
      const bool unknowable =
          e.code() == QLatin1String("not-found") || e.code() == QLatin1String("already-exists");
      if (!local || !unknowable) throw;
      continue;
    }
    if (!next) {
      it->second.reset();
      continue;
    }
    DocumentData d;
    d.path = w.path;
    d.fields = std::move(*next);
    d.createMicros = it->second ? it->second->createMicros : time.micros;
    // A local change keeps the version the service last gave.
    d.updateMicros = !local ? time.micros : it->second ? it->second->updateMicros : 0;
    it->second = std::move(d);
  }
  for (const auto& [path, doc] : state) {
    if (doc) {
      _store(*doc);
    } else {
      _erase(path);
    }
  }
}

void DocumentStore::put(const DocumentData& doc) {
  m_db.transaction([&] { _store(doc); });
}

void DocumentStore::remove(const QString& path) {
  m_db.transaction([&] { _erase(path); });
}

void DocumentStore::_store(const DocumentData& doc) {
  const QString parent = paths::parentOf(doc.path);
  const QString id = paths::lastSegment(doc.path);
  const QByteArray fields = QByteArray::fromStdString(codec::encodeStored(doc.fields));
  m_db.exec(
      QStringLiteral(
          "INSERT INTO documents(path, parent, collection_id, doc_id, fields, create_time, update_time) "
          "VALUES(?, ?, ?, ?, CAST(? AS TEXT), ?, ?) ON CONFLICT(path) DO UPDATE SET "
          "fields = excluded.fields, create_time = excluded.create_time, update_time = excluded.update_time"),
      {doc.path, parent, paths::lastSegment(parent), id, fields, doc.createMicros, doc.updateMicros});
  const qint64 rowId =
      m_db.scalar(QStringLiteral("SELECT id FROM documents WHERE path = ?"), {doc.path})->toLongLong();
  m_db.exec(QStringLiteral("DELETE FROM field_index WHERE doc = ?"), {rowId});
  std::vector<std::pair<QString, const Value*>> entries;
  indexFields(doc.fields, QString(), entries);
  const kit::sql::CachedStatement lease = m_db.prepared(
      QStringLiteral("INSERT INTO field_index(doc, parent, field, rank, value, doc_id) VALUES(?, ?, ?, ?, ?, ?)"));
  kit::sql::Statement& ins = *lease;
  for (const auto& [field, value] : entries) {
    ins.reset();
    ins.bind(1, rowId)
        .bind(2, parent)
        .bind(3, field)
        .bind(4, typeOrder(*value))
        .bind(5, indexValue(*value))
        .bind(6, id);
    ins.exec();
  }
}

void DocumentStore::_erase(const QString& path) {
  const auto row = m_db.scalar(QStringLiteral("SELECT id FROM documents WHERE path = ?"), {path});
  if (!row) return;
  m_db.exec(QStringLiteral("DELETE FROM field_index WHERE doc = ?"), {*row});
  m_db.exec(QStringLiteral("DELETE FROM documents WHERE id = ?"), {*row});
}

}  // namespace cloud
