#pragma once

#include "cloud/cloud_options.h"
#include "cloud/document_backend.h"
#include "cloud/embedded/document_store.h"
#include "cloud/rest/http_client.h"

namespace cloud {

class Auth;

// The document REST API (get, runQuery, commit with transforms, batchGet, beginTransaction,
// rollback) with a local copy of every document read or written: default-source reads fall
// back to it when the service cannot be reached.
class RestDocumentBackend final : public DocumentBackend {
 public:
  RestDocumentBackend(HttpClient& http, Auth& auth, const CloudOptions& options, DocumentStore& cache);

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

  HttpClient& m_http;
  Auth& m_auth;
  QString m_base;  // endpoint + "/v1/" + root
  QString m_root;  // "projects/P/databases/(default)/documents"
  QString m_apiKey;
  int m_pollMs;
  DocumentStore& m_cache;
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
