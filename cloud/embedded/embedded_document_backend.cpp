/*
 * Answers document reads and commits from one SQLite-backed store, with injected faults and access
 * rules placed in front of it. A read first settles whether it counts as cached, then reads the
 * store and shows the rules what it found. A commit passes the fault check, then the rules, and
 * only then reaches the store and the observer. Cached and server reads use the same store, so the
 * cached flag changes what is reported and not the data.
 */
#include "cloud/embedded/embedded_document_backend.h"

#include "cloud/cloud_exception.h"

#include <algorithm>
#include <iterator>

namespace cloud {

// With the default source only an "unavailable" failure turns into a cached answer; a failure with
// any other code goes on to the caller. A cache read skips the fault check.
QCoro::Task<bool> EmbeddedDocumentBackend::_useCache(Source source) {
  if (source == Source::Cache) co_return true;
  try {
    co_await m_faults.beforeCall(FaultInjector::Service::Database);
  } catch (const CloudException& e) {
    if (source == Source::Default && e.code() == QLatin1String("unavailable")) co_return true;
    throw;
  }
  co_return false;
}

namespace {
CloudException refused(const QString& why) {
  return CloudException(QStringLiteral("permission-denied"), why, 403);
}
}  // namespace

QCoro::Task<ReadResult> EmbeddedDocumentBackend::get(QString path, Source source, TransactionState* tx) {
  // Inside a transaction the requested source is ignored, so an "unavailable" fault fails the read
  // instead of falling back to the local copy.
  const Source from = tx ? Source::Server : source;
  const bool cached = co_await _useCache(from);
  std::optional<DocumentData> doc = m_store.get(path);
  _checkRead(ReadKind::get, path, doc ? std::optional<Map>(doc->fields) : std::nullopt);
  co_return ReadResult{std::move(doc), cached, false};
}

QCoro::Task<QueryResult> EmbeddedDocumentBackend::query(QuerySpec query, Source source) {
  const bool cached = co_await _useCache(source);
  // A query over every collection of a name is ruled as that group (a kindless one only the server
  // asks), and then each document it returns where it lies.
  if (query.allDescendants && query.collectionId.isEmpty() && m_reads) {
    throw refused(QStringLiteral("Missing or insufficient permissions to query every collection"));
  }
  // The collection is ruled on before the store is queried. Below, one refused document fails the
  // whole query; it is not filtered out of the result.
  _checkRead(ReadKind::list, query.allDescendants ? groupRulePath(query.collectionId) : query.collectionPath(),
             std::nullopt);
  std::vector<DocumentData> docs = m_store.query(query);
  for (const DocumentData& doc : docs) _checkRead(ReadKind::list, doc.path, doc.fields);
  co_return QueryResult{std::move(docs), cached, {}};
}

void EmbeddedDocumentBackend::setRules(DocumentReadRules reads, DocumentWriteRules rules,
                                       std::function<WriteCaller()> caller) {
  m_reads = std::move(reads);
  m_rules = std::move(rules);
  m_caller = std::move(caller);
}

void EmbeddedDocumentBackend::_checkRead(ReadKind kind, const QString& path,
                                         const std::optional<Map>& document) const {
  if (!m_reads || !m_caller) return;
  if (const std::optional<QString> refusal = m_reads(m_caller(), kind, path, document)) throw refused(*refusal);
}

void EmbeddedDocumentBackend::_checkRules(const std::vector<Write>& writes) const {
  if (!m_rules || !m_caller) return;
  const std::optional<WriteCaller> caller = m_caller();
  // Later writes in one commit see the results of earlier ones, as the store applies them.
  std::vector<DocumentChange> changes;
  // This is a preview for the rules: the store applies the writes again with a commit time of its
  // own.
  const Timestamp time = Timestamp::now();
  for (const Write& w : writes) {
    // Each path gets one change. Two writes to the same path give one entry whose before is the
    // stored document and whose after is the result of both.
    auto it = std::find_if(changes.begin(), changes.end(), [&](const DocumentChange& c) { return c.path == w.path; });
    if (it == changes.end()) {
      DocumentChange change{w.path, std::nullopt, std::nullopt};
      if (const std::optional<DocumentData> doc = m_store.get(w.path)) change.before = doc->fields;
      change.after = change.before;
      changes.push_back(std::move(change));
      it = std::prev(changes.end());
    }
    it->after = applyWrite(w, it->after, time);
  }
  // The rules run once all writes are folded in, because each call also receives the full list of
  // changes.
  for (const DocumentChange& change : changes) {
    if (const std::optional<QString> refusal = m_rules(*caller, change, changes)) {
      throw refused(*refusal);
    }
  }
}

QCoro::Task<> EmbeddedDocumentBackend::commit(std::vector<Write> writes, TransactionState* tx) {
  co_await m_faults.beforeCall(FaultInjector::Service::Database);
  _checkRules(writes);
  static const std::map<QString, qint64> kNone;
  m_store.commit(writes, tx ? tx->readVersions : kNone);
  // Reached only when the store has committed. A path written twice is listed twice.
  if (m_observer) {
    std::vector<QString> paths;
    for (const Write& w : writes) paths.push_back(w.path);
    m_observer(paths);
  }
}

QCoro::Task<> EmbeddedDocumentBackend::beginTransaction(TransactionState& tx) {
  // Cleared before the fault check, so even a failed begin leaves no versions from an earlier
  // attempt.
  tx.readVersions.clear();
  co_await m_faults.beforeCall(FaultInjector::Service::Database);
}

QCoro::Task<> EmbeddedDocumentBackend::rollback(TransactionState& tx) {
  tx.readVersions.clear();
  co_return;
}

}  // namespace cloud
