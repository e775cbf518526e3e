#include "core/content_distribution/file_copier.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QSaveFile>
#include <QtConcurrent>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#ifdef __linux__
#include <unistd.h>
#endif

namespace {

constexpr qint64 kFileCopyChunk = 1 << 20;

enum class KernelCopy { done, unsupported, failed };

// Copies `size` bytes from the start of `in` to the start of `out` with copy_file_range.
KernelCopy copyInKernel(QFile& in, QSaveFile& out, qint64 size) {
#ifdef __linux__
  const int from = in.handle(), to = out.handle();
  if (from < 0 || to < 0) return KernelCopy::unsupported;
  qint64 copied = 0;
  while (copied < size) {
    const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, static_cast<size_t>(size - copied), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && copied == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                                 errno == EPERM || errno == ENOTSUP)) {
      return KernelCopy::unsupported;
    }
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
      return QStringLiteral("cannot read ") + QDir::toNativeSeparators(source) + QStringLiteral(": ") + in.errorString();
    }
    if (out.write(chunk) != chunk.size()) {
      return QStringLiteral("cannot write ") + QDir::toNativeSeparators(target) + QStringLiteral(": ") + out.errorString();
    }
  }
  return {};
}

// The reason the copy failed, empty when it succeeded.
QString copyFileOnWorker(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) {
    return QStringLiteral("cannot read ") + QDir::toNativeSeparators(source) + QStringLiteral(": ") + in.errorString();
  }
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) {
    return QStringLiteral("cannot write ") + QDir::toNativeSeparators(target) + QStringLiteral(": ") + out.errorString();
  }
  // The kernel copies without bringing the bytes through this process (as cp does); where it cannot
  // (another file system on an old kernel, a file system without it) nothing was written yet and the
  // copy goes through a buffer.
  switch (copyInKernel(in, out, in.size())) {
    case KernelCopy::done:
      break;
    case KernelCopy::failed:
      return QStringLiteral("cannot copy ") + QDir::toNativeSeparators(source) + QStringLiteral(" to ") +
             QDir::toNativeSeparators(target) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    case KernelCopy::unsupported:
      if (const QString error = copyThroughBuffer(in, out, source, target); !error.isEmpty()) return error;
      break;
  }
  if (!out.commit()) {
    return QStringLiteral("cannot write ") + QDir::toNativeSeparators(target) + QStringLiteral(": ") + out.errorString();
  }
  return {};
}

}  // namespace

const kit::Provider<FileCopier> fileCopierProvider{QStringLiteral("fileCopierProvider"),
                                                   [](kit::Ref&) { return std::make_shared<FileCopier>(); }};

QCoro::Task<> FileCopier::copy(QString source, QString target) {
  QFuture<QString> pending = QtConcurrent::run(copyFileOnWorker, source, target);
  const QString error = co_await pending;
  if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
}
