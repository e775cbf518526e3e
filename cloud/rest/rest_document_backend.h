#pragma once

#include "cloud/cloud_options.h"
#include "cloud/document_backend.h"
#include "cloud/embedded/document_store.h"
#include "cloud/rest/http_client.h"
#include "cloud/rest/pending_writes.h"
#include "kit/async.h"
#include "kit/task_scope.h"

#include <memory>

namespace cloud {

class Auth;

// The document REST API (get, runQuery, commit with transforms, batchGet, beginTransaction,
// rollback) with a local copy of every document read or written: default-source reads fall
// back to it when the service cannot be reached. A write made while the service cannot be
// reached is queued (on disk with the local copy), shown in the local copy at once, and sent in
// order once the service answers again; its task finishes when the service has taken it, or
// fails with the service's refusal. Transactions need the service and fail "unavailable".
class RestDocumentBackend final : public DocumentBackend {
 public:
  RestDocumentBackend(HttpClient& http, Auth& auth, const CloudOptions& options, DocumentStore& cache);
  ~RestDocumentBackend() override;

  QCoro::Task<ReadResult> get(QString path, Source source, TransactionState* tx) override;
  QCoro::Task<QueryResult> query(QuerySpec query, Source source) override;
  QCoro::Task<> commit(std::vector<Write> writes, TransactionState* tx) override;
  QCoro::Task<> beginTransaction(TransactionState& tx) override;
  QCoro::Task<> rollback(TransactionState& tx) override;
  int pollIntervalMs() const override { return m_pollMs; }

  const QString& databaseRoot() const { return m_root; }

 private:
  QCoro::Task<codec::Json> _call(QByteArray method, QString suffix, std::optional<codec::Json> body,
                                 QList<std::pair<QString, QString>> query = {});
  QCoro::Task<ReadResult> _serverGet(QString path, TransactionState* tx);
  QCoro::Task<QueryResult> _serverQuery(QuerySpec query);
  QCoro::Task<> _refreshCache(std::vector<QString> paths);
  QCoro::Task<> _send(std::vector<Write> writes, TransactionState* tx);
  QCoro::Task<> _queue(std::vector<Write> writes);
  // Sends the queued writes in order; true once none is left, false when the service cannot be
  // reached (a retry is then scheduled). Concurrent callers share one run.
  QCoro::Task<bool> _flush();
  QCoro::Task<bool> _flushRun();
  void _scheduleRetry();

  HttpClient& m_http;
  Auth& m_auth;
  QString m_base;  // endpoint + "/v1/" + root
  QString m_root;  // "projects/P/databases/(default)/documents"
  QString m_apiKey;
  int m_pollMs;
  int m_retryMs;
  DocumentStore& m_cache;
  PendingWrites m_pending;
  std::map<qint64, kit::Future<kit::Unit>> m_waiters;  // queued entries whose task waits
  std::optional<kit::Future<bool>> m_flushing;
  kit::TimerHandle m_retry;
  kit::TaskScope m_tasks;
};

// Wire shapes of the document REST API, shared with the tests' fake service.
namespace rest {
codec::Json encodeWrite(const Write& w, const QString& root);
Write decodeWrite(const codec::Json& w, const QString& root);
codec::Json encodeQuery(const QuerySpec& q, const QString& root);
QuerySpec decodeQuery(const codec::Json& structuredQuery, const QString& parentPath, const QString& root);
codec::Json encodeDocument(const DocumentData& d, const QString& root);
DocumentData decodeDocument(const codec::Json& doc, const QString& root);
}  // namespace rest

}  // namespace cloud
