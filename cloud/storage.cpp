/*
 * Checks object paths and forwards uploads, downloads and removals to the backend that Storage
 * owns. Each operation runs validateObjectPath before it calls the backend, which can therefore
 * rely on the path rules. Only putFile does more: it reads the file on a pool thread, awaits the
 * bytes, settles the content type and then uploads.
 */
#include "cloud/storage.h"

#include "cloud/cloud_exception.h"

#include <QFile>
#include <QMimeDatabase>
#include <QtConcurrent/QtConcurrent>
#include <qcoro/qcorofuture.h>

namespace cloud {

QString validateObjectPath(const QString& path) {
  if (path.isEmpty()) throwInvalid(QStringLiteral("Invalid storage path '': it is empty"));
  // The limit counts UTF-8 bytes, not characters: 600 "é" have a QString size of 600 but take 1200
  // bytes and are refused.
  if (path.toUtf8().size() > 1024)
    throwInvalid(QStringLiteral("Invalid storage path: longer than 1024 bytes"));
  for (const QChar c : path) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('\\'))
      throwInvalid(QStringLiteral("Invalid storage path '%1': control character or backslash").arg(path));
  }
  // split keeps empty parts, so "/a", "a/" and "a//b" each yield an empty segment and are refused.
  for (const QString& s : path.split(QLatin1Char('/'))) {
    if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String(".."))
      throwInvalid(QStringLiteral("Invalid storage path '%1': empty, '.' or '..' segment").arg(path));
  }
  return path;
}

QCoro::Task<StorageMetadata> Storage::putBytes(const QString& path, const QByteArray& bytes,
                                               const QString& contentType) {
  QString type = contentType.isEmpty() ? QStringLiteral("application/octet-stream") : contentType;
  co_return co_await m_backend->put(validateObjectPath(path), bytes, type);
}

QCoro::Task<StorageMetadata> Storage::putFile(const QString& path, const QString& localFile,
                                              const QString& contentType) {
  // Checked first so that a bad path fails before any disk work.
  const QString objectPath = validateObjectPath(path);
  struct Read {
    bool ok = false;
    QByteArray bytes;
    QString error;
  };
  // The lambda copies localFile because it runs on another thread, and it returns an open error as
  // data for the coroutine to throw.
  auto rFuture = QtConcurrent::run([localFile] {
    QFile f(localFile);
    Read out;
    if (!f.open(QIODevice::ReadOnly)) {
      out.error = f.errorString();
      return out;
    }
    out.bytes = f.readAll();
    out.ok = true;
    return out;
  });
  const Read r = co_await rFuture;
  if (!r.ok) throwInvalid(QStringLiteral("Cannot read '%1': %2").arg(localFile, r.error));
  QString type = contentType;
  if (type.isEmpty()) type = QMimeDatabase().mimeTypeForFileNameAndData(localFile, r.bytes).name();
  co_return co_await m_backend->put(objectPath, r.bytes, type);
}

QCoro::Task<QString> Storage::downloadUrl(const QString& path) {
  co_return co_await m_backend->downloadUrl(validateObjectPath(path));
}

QCoro::Task<QByteArray> Storage::getBytes(const QString& path, qint64 maxBytes) {
  co_return co_await m_backend->get(validateObjectPath(path), maxBytes);
}

QCoro::Task<> Storage::remove(const QString& path) {
  co_await m_backend->remove(validateObjectPath(path));
}

}  // namespace cloud
