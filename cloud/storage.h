#pragma once

#include "cloud/value.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>

namespace cloud {

struct StorageMetadata {
  QString path;
  QString contentType;
  qint64 size = 0;
  Timestamp updated;
};

// What Storage needs of a storage service. Object paths are already validated.
class StorageBackend {
 public:
  virtual ~StorageBackend() = default;
  virtual QCoro::Task<StorageMetadata> put(QString path, QByteArray bytes, QString contentType) = 0;
  virtual QCoro::Task<QString> downloadUrl(QString path) = 0;
  virtual QCoro::Task<QByteArray> get(QString path, qint64 maxBytes) = 0;
  virtual QCoro::Task<> remove(QString path) = 0;
};

// Object paths: slash-separated, no empty, "." or ".." segment, no backslash or control
// character, at most 1024 bytes. Throws "invalid-argument".
QString validateObjectPath(const QString& path);

// The file storage client. A missing object fails "not-found".
class Storage {
 public:
  explicit Storage(std::unique_ptr<StorageBackend> backend) : m_backend(std::move(backend)) {}

  QCoro::Task<StorageMetadata> putBytes(
      const QString& path, const QByteArray& bytes,
      const QString& contentType = QStringLiteral("application/octet-stream"));
  // Reads the local file off the UI thread; the content type is guessed from it when not given.
  QCoro::Task<StorageMetadata> putFile(const QString& path, const QString& localFile,
                                       const QString& contentType = {});
  QCoro::Task<QString> downloadUrl(const QString& path);
  QCoro::Task<QByteArray> getBytes(const QString& path, qint64 maxBytes = 64LL * 1024 * 1024);
  QCoro::Task<> remove(const QString& path);

  StorageBackend& backend() { return *m_backend; }

 private:
  std::unique_ptr<StorageBackend> m_backend;
};

}  // namespace cloud
