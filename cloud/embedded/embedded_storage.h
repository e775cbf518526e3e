#pragma once

#include "cloud/document_rules.h"
#include "cloud/fault_injector.h"
#include "cloud/loopback_http_server.h"
#include "cloud/storage.h"

#include <memory>

namespace kit::sql {
class Database;
}

namespace cloud {

// Objects as files under the data folder (named by a hash of their path, so no object path
// can reach outside it), their metadata in the shared database, and download URLs served on
// loopback by a server that answers only for stored objects with their token.
class EmbeddedStorage final : public StorageBackend {
 public:
  EmbeddedStorage(kit::sql::Database& db, QString folder, FaultInjector& faults, quint16 port);
  ~EmbeddedStorage() override;

  QCoro::Task<StorageMetadata> put(QString path, QByteArray bytes, QString contentType) override;
  QCoro::Task<QString> downloadUrl(QString path) override;
  QCoro::Task<QByteArray> get(QString path, qint64 maxBytes) override;
  QCoro::Task<> remove(QString path) override;

  quint16 port() const;
  // Every call is checked by `rules` as the caller of the moment; download URLs, as on the real
  // service, are their own right to read.
  void setRules(StorageRules rules, std::function<WriteCaller()> caller);

 private:
  HttpResponse _serve(const HttpRequest& request);
  QString _fileFor(const QString& path) const;
  void _startServer();
  void _check(StorageAccess access, const QString& path) const;

  kit::sql::Database& m_db;
  QString m_folder;
  FaultInjector& m_faults;
  quint16 m_wantedPort;
  std::unique_ptr<LoopbackHttpServer> m_server;
  StorageRules m_rules;
  std::function<WriteCaller()> m_caller;
};

}  // namespace cloud
