#include "core/content_distribution/file_copier.h"

#include "kit/digest.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QMutex>
#include <QSaveFile>
#include <QScopeGuard>
#include <QThread>
#include <QWaitCondition>
#include <QtConcurrent>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>

#ifdef __linux__
#include <unistd.h>
#endif

namespace {

constexpr qint64 kFileCopyChunk = 1 << 20;

QString cannotRead(const QFile& in, const QString& source) {
  return QStringLiteral("cannot read ") + QDir::toNativeSeparators(source) + QStringLiteral(": ") + in.errorString();
}

QString cannotWrite(const QSaveFile& out, const QString& target) {
  return QStringLiteral("cannot write ") + QDir::toNativeSeparators(target) + QStringLiteral(": ") + out.errorString();
}

// After a copy call failed: the reason errno gives.
QString cannotCopy(const QString& source, const QString& target) {
  return QStringLiteral("cannot copy ") + QDir::toNativeSeparators(source) + QStringLiteral(" to ") +
         QDir::toNativeSeparators(target) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

enum class KernelCopy { done, unsupported, failed };

#ifdef __linux__
// The kernel cannot copy between these two files (another file system on an old kernel, a file system
// without it): the copy goes through a buffer instead.
bool kernelCannotCopy(int error) {
  return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP || error == EPERM ||
         error == ENOTSUP;
}
#endif

// Copies `size` bytes from the start of `in` to the start of `out` with copy_file_range.
KernelCopy copyInKernel(QFile& in, QSaveFile& out, qint64 size) {
#ifdef __linux__
  const int from = in.handle(), to = out.handle();
  if (from < 0 || to < 0) return KernelCopy::unsupported;
  qint64 copied = 0;
  while (copied < size) {
    const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, static_cast<size_t>(size - copied), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && copied == 0 && kernelCannotCopy(errno)) return KernelCopy::unsupported;
    if (n < 0) return KernelCopy::failed;
    if (n == 0) break;  // the source ended early (shortened while copied): what was there is copied
    copied += n;
  }
  return KernelCopy::done;
#else
  return KernelCopy::unsupported;
#endif
}

QString copyThroughBuffer(QFile& in, QSaveFile& out, const QString& source, const QString& target) {
  QByteArray chunk;
  while (!in.atEnd()) {
    chunk = in.read(kFileCopyChunk);
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
      return cannotRead(in, source);
    }
    if (out.write(chunk) != chunk.size()) {
      return cannotWrite(out, target);
    }
  }
  return {};
}

#ifdef __linux__

// One read of the source, piece after piece, by the kernel as `copy` does it (through a buffer where it
// cannot); a thread of its own reads each piece back from the copy as soon as it is there and hashes it.
// The digest is that of the bytes the copy holds, and the hashing runs beside the copying instead of
// after it. Sets `digest`; gives the reason the copy failed, empty when it did not.
QString copyHashingInPieces(QFile& in, QSaveFile& out, int readBack, const QString& source, const QString& target,
                            QString& digest) {
  constexpr qint64 kPiece = 4 << 20;
  const int from = in.handle(), to = out.handle();
  QMutex lock;
  QWaitCondition changed;
  qint64 copied = 0;   // bytes now in the copy
  bool ended = false;  // no more come
  kit::Sha256 hasher;
  std::exception_ptr hashFailure;
  QString readBackFailure;
  const std::unique_ptr<QThread> hashing(QThread::create([&] {
    QByteArray buffer(kPiece, Qt::Uninitialized);
    qint64 hashed = 0;
    try {
      for (;;) {
        qint64 upTo = 0;
        {
          QMutexLocker held(&lock);
          while (copied == hashed && !ended) changed.wait(&lock);
          if (copied == hashed) return;
          upTo = copied;
        }
        while (hashed < upTo) {
          const qint64 want = std::min(kPiece, upTo - hashed);
          const ssize_t n = ::pread(readBack, buffer.data(), static_cast<size_t>(want), hashed);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) {
            readBackFailure = QStringLiteral("cannot read back ") + QDir::toNativeSeparators(target) +
                              QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EIO));
            return;
          }
          hasher.addData(QByteArrayView(buffer.constData(), n));
          hashed += n;
        }
      }
    } catch (...) {
      hashFailure = std::current_exception();
    }
  }));
  hashing->start();
  const auto endHashing = [&] {
    {
      QMutexLocker held(&lock);
      ended = true;
      changed.wakeAll();
    }
    hashing->wait();
  };
  // The hashing thread uses the copy's handle and the hasher: it has ended before they go, however this ends.
  auto join = qScopeGuard(endHashing);
  bool inKernel = true;
  QByteArray chunk;  // for the copy through a buffer only
  for (;;) {
    qint64 n = 0;
    if (inKernel) {
      n = ::copy_file_range(from, nullptr, to, nullptr, static_cast<size_t>(kPiece), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && copied == 0 && kernelCannotCopy(errno)) {
        inKernel = false;  // nothing was written yet
        continue;
      }
      if (n < 0) {
        return cannotCopy(source, target);
      }
    } else {
      if (chunk.isEmpty()) chunk = QByteArray(kPiece, Qt::Uninitialized);
      n = in.read(chunk.data(), kPiece);
      if (n < 0) return cannotRead(in, source);
      // Flushed at once: the hashing thread reads the copy's file, not this device's buffer.
      if (n > 0 && (out.write(chunk.constData(), n) != n || !out.flush())) return cannotWrite(out, target);
    }
    if (n == 0) break;  // the end, or a source shortened while copied: what was there is copied
    QMutexLocker held(&lock);
    copied += n;
    changed.wakeAll();
  }
  join.dismiss();
  endHashing();
  if (hashFailure) std::rethrow_exception(hashFailure);
  if (!readBackFailure.isEmpty()) return readBackFailure;
  digest = hasher.hexResult();
  return {};
}
#endif

// The copy from `in` to `out`, committed; the reason it failed, empty when it succeeded.
QString copyInto(QFile& in, QSaveFile& out, const QString& source, const QString& target) {
  // The kernel copies without bringing the bytes through this process (as cp does); where it cannot
  // (another file system on an old kernel, a file system without it) nothing was written yet and the
  // copy goes through a buffer.
  switch (copyInKernel(in, out, in.size())) {
    case KernelCopy::done:
      break;
    case KernelCopy::failed:
      return cannotCopy(source, target);
    case KernelCopy::unsupported:
      if (const QString error = copyThroughBuffer(in, out, source, target); !error.isEmpty()) return error;
      break;
  }
  if (!out.commit()) return cannotWrite(out, target);
  return {};
}

// The reason the copy failed, empty when it succeeded.
QString copyFileOnWorker(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return cannotRead(in, source);
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return cannotWrite(out, target);
  return copyInto(in, out, source, target);
}

struct HashedCopy {
  QString digest;
  QString error;  // empty when the copy is whole
};

HashedCopy copyHashedOnWorker(const QString& source, const QString& target) {
  HashedCopy done;
  try {
#ifdef __linux__
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return {{}, cannotRead(in, source)};
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return {{}, cannotWrite(out, target)};
    // The copy is read back for its digest as it grows, through a handle of its own on the same file.
    QFile readBack(QStringLiteral("/proc/self/fd/") + QString::number(out.handle()));
    if (readBack.open(QIODevice::ReadOnly)) {
      done.error = copyHashingInPieces(in, out, readBack.handle(), source, target, done.digest);
      if (done.error.isEmpty() && !out.commit()) done.error = cannotWrite(out, target);
    } else {
      // No second handle: the copy first, then its digest.
      done.error = copyInto(in, out, source, target);
      if (done.error.isEmpty()) done.digest = kit::sha256HexOfFile(target);
    }
#else
    done.error = copyFileOnWorker(source, target);
    if (done.error.isEmpty()) done.digest = kit::sha256HexOfFile(target);
#endif
  } catch (const std::exception& e) {
    done.error = QString::fromUtf8(e.what());
  }
  return done;
}

}  // namespace

const kit::Provider<FileCopier> fileCopierProvider{QStringLiteral("fileCopierProvider"),
                                                   [](kit::Ref&) { return std::make_shared<FileCopier>(); }};

QCoro::Task<> FileCopier::copy(QString source, QString target) {
  QFuture<QString> pending = QtConcurrent::run(copyFileOnWorker, source, target);
  const QString error = co_await pending;
  if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
}

QCoro::Task<QString> FileCopier::copyHashed(QString source, QString target) {
  QFuture<HashedCopy> pending = QtConcurrent::run(copyHashedOnWorker, source, target);
  const HashedCopy done = co_await pending;
  if (!done.error.isEmpty()) throw std::runtime_error(done.error.toStdString());
  co_return done.digest;
}
