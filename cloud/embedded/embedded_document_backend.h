#pragma once

#include "cloud/document_backend.h"
#include "cloud/document_rules.h"
#include "cloud/embedded/document_store.h"
#include "cloud/fault_injector.h"

namespace cloud {

// The embedded service: the store is both the service and the local copy, so offline reads
// with the default source still answer (marked as from the local copy) while server reads
// and all writes fail.
class EmbeddedDocumentBackend final : public DocumentBackend {
 public:
  EmbeddedDocumentBackend(DocumentStore& store, FaultInjector& faults) : m_store(store), m_faults(faults) {}

  QCoro::Task<ReadResult> get(QString path, Source source, TransactionState* tx) override;
  QCoro::Task<QueryResult> query(QuerySpec query, Source source) override;
  QCoro::Task<> commit(std::vector<Write> writes, TransactionState* tx) override;
  QCoro::Task<> beginTransaction(TransactionState& tx) override;
  QCoro::Task<> rollback(TransactionState& tx) override;

  // Every commit is checked by `rules` and every read by `reads` as the caller of the moment (a
  // signed-out caller too); a backend without rules (the server's own client) checks nothing.
  void setRules(DocumentReadRules reads, DocumentWriteRules rules, std::function<WriteCaller()> caller);
  // Replaces the write rules only (tests that make a commit fail).
  void setWriteRules(DocumentWriteRules rules) { m_rules = std::move(rules); }
  // Told of the paths of every commit, for another client over the same store.
  void setCommitObserver(std::function<void(const std::vector<QString>&)> observer) {
    m_observer = std::move(observer);
  }
  // Tells this client's listeners that another client over the same store changed these paths.
  void announce(const std::vector<QString>& paths) const { _localChange(paths); }

 private:
  void _checkRules(const std::vector<Write>& writes) const;
  void _checkRead(ReadKind kind, const QString& path, const std::optional<Map>& document) const;

  // Whether to answer from the local copy; throws when the service must answer and cannot.
  QCoro::Task<bool> _useCache(Source source);

  DocumentStore& m_store;
  FaultInjector& m_faults;
  DocumentReadRules m_reads;
  DocumentWriteRules m_rules;
  std::function<WriteCaller()> m_caller;
  std::function<void(const std::vector<QString>&)> m_observer;
};

}  // namespace cloud
