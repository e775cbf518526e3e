#include "cloud/embedded/embedded_document_backend.h"

#include "cloud/cloud_exception.h"

namespace cloud {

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

QCoro::Task<ReadResult> EmbeddedDocumentBackend::get(QString path, Source source, TransactionState* tx) {
  const bool cached = co_await _useCache(tx ? Source::Server : source);
  co_return ReadResult{m_store.get(path), cached, false};
}

QCoro::Task<QueryResult> EmbeddedDocumentBackend::query(QuerySpec query, Source source) {
  const bool cached = co_await _useCache(source);
  co_return QueryResult{m_store.query(query), cached, {}};
}

QCoro::Task<> EmbeddedDocumentBackend::commit(std::vector<Write> writes, TransactionState* tx) {
  co_await m_faults.beforeCall(FaultInjector::Service::Database);
  static const std::map<QString, qint64> kNone;
  m_store.commit(writes, tx ? tx->readVersions : kNone);
}

QCoro::Task<> EmbeddedDocumentBackend::beginTransaction(TransactionState& tx) {
  tx.readVersions.clear();
  co_await m_faults.beforeCall(FaultInjector::Service::Database);
}

QCoro::Task<> EmbeddedDocumentBackend::rollback(TransactionState& tx) {
  tx.readVersions.clear();
  co_return;
}

}  // namespace cloud
