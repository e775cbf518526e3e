/*
 * Computes SHA-256 digests, directly for bytes in memory and on a thread-pool worker for files,
 * which sha256OfFile() awaits without blocking its thread.
 */
#include "core/content_distribution/checksum_engine.h"

#include "kit/digest.h"

#include <QCoroFuture>
#include <QFuture>
#include <QtConcurrent>

#include <stdexcept>

namespace {

struct FileDigest {
  QString digest;
  QString error;
};

// Carries a failure back as text, which sha256OfFile() throws again in the awaiting coroutine.
FileDigest digestOnWorker(const QString& path) {
  try {
    return {kit::sha256HexOfFile(path), {}};
  } catch (const std::exception& e) {
    return {{}, QString::fromUtf8(e.what())};
  }
}

}  // namespace

QString sha256OfBytes(QByteArrayView bytes) {
  return kit::sha256Hex(bytes);
}

QCoro::Task<QString> sha256OfFile(QString path) {
  QFuture<FileDigest> pending = QtConcurrent::run(digestOnWorker, path);
  const FileDigest done = co_await pending;
  if (!done.error.isEmpty()) throw std::runtime_error(done.error.toStdString());
  co_return done.digest;
}
