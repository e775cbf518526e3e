#pragma once

#include "cloud/document_backend.h"

#include <memory>

namespace cloud {

// Puts any backend behind the one promise callers rely on: every failure of a read, query,
// commit or transaction step reaches them as a CloudException ("internal" with the cause's
// text when the cause is not one already, such as a database error of the local file).
class GuardedDocumentBackend final : public DocumentBackend {
 public:
  explicit GuardedDocumentBackend(std::unique_ptr<DocumentBackend> inner);
  ~GuardedDocumentBackend() override;

  QCoro::Task<ReadResult> get(QString path, Source source, TransactionState* tx) override;
  QCoro::Task<QueryResult> query(QuerySpec query, Source source) override;
  QCoro::Task<> commit(std::vector<Write> writes, TransactionState* tx) override;
  QCoro::Task<> beginTransaction(TransactionState& tx) override;
  QCoro::Task<> rollback(TransactionState& tx) override;
  int pollIntervalMs() const override { return m_inner->pollIntervalMs(); }

 private:
  std::unique_ptr<DocumentBackend> m_inner;
};

}  // namespace cloud
