/*
 * Keeps a durable queue of writes next to the local copy of the documents. add() changes the copy
 * and stores the entry; the sender then takes first(), sends it and calls remove(). When a newer
 * version from the service has overwritten a document, reapply() puts the writes still queued back
 * on top. m_paths and m_count mirror the readable rows of the table, so touches() and empty() need
 * no database access.
 */
#include "cloud/rest/pending_writes.h"

#include "cloud/embedded/document_store.h"
#include "cloud/rest/rest_document_backend.h"
#include "cloud/value_codec.h"
#include "kit/sqlite.h"

#include <cstdio>

namespace cloud {

PendingWrites::PendingWrites(DocumentStore& cache, QString root)
    : m_cache(cache), m_db(cache.database()), m_root(std::move(root)) {
  m_db.execScript(
      QStringLiteral("CREATE TABLE IF NOT EXISTS pending_writes(id INTEGER PRIMARY KEY AUTOINCREMENT, writes "
                     "TEXT NOT NULL);"
                     "CREATE TABLE IF NOT EXISTS pending_writes_unreadable(id INTEGER PRIMARY KEY, writes "
                     "TEXT NOT NULL);"));
  // Entries left by an earlier run are still owed to the service. One that no longer reads (a
  // damaged file) cannot be sent: it is kept aside, so that neither it nor the start is lost.
  std::vector<qint64> unreadable;
  {
    // The block ends the SELECT before the loop below starts to move rows out of the same table.
    kit::sql::Statement st(m_db, QStringLiteral("SELECT id, writes FROM pending_writes ORDER BY id"));
    while (st.step()) {
      const std::optional<std::vector<Write>> writes = _decode(st.blob(1));
      if (!writes) {
        unreadable.push_back(st.integer(0));
        continue;
      }
      _countPaths(*writes, 1);
      ++m_count;
    }
  }
  for (const qint64 id : unreadable) {
    // Copy and delete share one transaction, so a crash between them can neither lose the entry
    // nor leave it in both tables.
    m_db.transaction([&] {
      m_db.exec(
          QStringLiteral("INSERT OR REPLACE INTO pending_writes_unreadable(id, writes) SELECT id, writes "
                         "FROM pending_writes WHERE id = ?"),
          {id});
      m_db.exec(QStringLiteral("DELETE FROM pending_writes WHERE id = ?"), {id});
    });
    std::fprintf(stderr,
                 "[cloud] queued write %lld cannot be read; kept aside in pending_writes_unreadable\n",
                 static_cast<long long>(id));
  }
}

// One bad write makes the whole entry unreadable, since an entry is sent as a single commit and
// must not go out in part.
std::optional<std::vector<Write>> PendingWrites::_decode(const QByteArray& text) const {
  const std::optional<codec::Json> list = codec::parse(text);
  if (!list || !list->is_array()) return std::nullopt;
  std::vector<Write> writes;
  try {
    for (const codec::Json& w : *list) writes.push_back(rest::decodeWrite(w, m_root));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return writes;
}

std::set<QString> PendingWrites::touched(const std::vector<QString>& paths) const {
  std::set<QString> out;
  for (const QString& p : paths) {
    if (touches(p)) out.insert(p);
  }
  return out;
}

// A server time becomes an assigned null, and its field joins the mask if there is one, as a
// masked write would otherwise leave it out. Other transforms, such as an increment, stay for
// applyLocally to work out.
Write PendingWrites::localForm(const Write& write) {
  Write w = write;
  std::erase_if(w.transforms, [&](const FieldTransform& t) {
    if (t.kind != Sentinel::Kind::ServerTimestamp) return false;
    assign(w.fields, t.field, Value());
    if (w.mask) w.mask->push_back(t.field);
    return true;
  });
  return w;
}

// A null `only` means that all the writes are applied, otherwise just those to the listed
// documents.
void PendingWrites::_applyLocally(const std::vector<Write>& writes, const std::set<QString>* only) {
  std::vector<Write> local;
  for (const Write& w : writes) {
    if (!only || only->count(w.path)) local.push_back(localForm(w));
  }
  if (!local.empty()) m_cache.applyLocally(local);
}

qint64 PendingWrites::add(const std::vector<Write>& writes) {
  codec::Json list = codec::Json::array();
  for (const Write& w : writes) list.push_back(rest::encodeWrite(w, m_root));
  qint64 id = 0;
  // The local change and the queue entry stand or fall together. The counters follow after the
  // transaction, so a throw leaves them matching the table.
  m_db.transaction([&] {
    _applyLocally(writes, nullptr);
    // SQLite keeps a blob as a blob even in a TEXT column, so the cast makes sure that text is
    // stored.
    m_db.exec(QStringLiteral("INSERT INTO pending_writes(writes) VALUES(CAST(? AS TEXT))"),
              {codec::dump(list)});
    id = m_db.lastInsertRowId();
  });
  _countPaths(writes, 1);
  ++m_count;
  return id;
}

// Gives the oldest entry without taking it off. One that does not decode comes back with its id
// and no writes, so that the caller can still remove it.
std::optional<PendingWrites::Entry> PendingWrites::first() const {
  kit::sql::Statement st(m_db, QStringLiteral("SELECT id, writes FROM pending_writes ORDER BY id LIMIT 1"));
  if (!st.step()) return std::nullopt;
  Entry e;
  e.id = st.integer(0);
  e.writes = _decode(st.blob(1)).value_or(std::vector<Write>{});
  return e;
}

void PendingWrites::remove(qint64 id) {
  const std::optional<QVariant> text =
      m_db.scalar(QStringLiteral("SELECT writes FROM pending_writes WHERE id = ?"), {id});
  // An id that is already gone must not lower the counters again.
  if (!text) return;
  m_db.exec(QStringLiteral("DELETE FROM pending_writes WHERE id = ?"), {id});
  _countPaths(_decode(text->toByteArray()).value_or(std::vector<Write>{}), -1);
  --m_count;
}

// Replays the queue in its order on top of the service's version: with 5 stored and two queued
// increments of 1, the copy shows 7. On a copy that already showed them they would count twice.
void PendingWrites::reapply(const std::set<QString>& paths) {
  if (paths.empty()) return;
  kit::sql::Statement st(m_db, QStringLiteral("SELECT writes FROM pending_writes ORDER BY id"));
  std::vector<Write> all;
  while (st.step()) {
    if (std::optional<std::vector<Write>> writes = _decode(st.blob(0))) {
      all.insert(all.end(), std::make_move_iterator(writes->begin()), std::make_move_iterator(writes->end()));
    }
  }
  _applyLocally(all, &paths);
}

// Counts writes, not entries: an entry that writes one document twice adds 2. A path is erased at
// zero because touches() tests for its mere presence.
void PendingWrites::_countPaths(const std::vector<Write>& writes, int delta) {
  for (const Write& w : writes) {
    int& n = m_paths[w.path];
    n += delta;
    if (n <= 0) m_paths.erase(w.path);
  }
}

}  // namespace cloud
