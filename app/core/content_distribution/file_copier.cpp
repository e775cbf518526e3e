#include "core/content_distribution/file_copier.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QSaveFile>
#include <QtConcurrent>

#include <stdexcept>

namespace {

constexpr qint64 kFileCopyChunk = 1 << 20;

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
