/*
 * Takes a ZIP of photos from the file dialog to a list of candidates in memory, ready to be
 * matched to people. A picked path goes to readCandidatesOnWorker, which runs readCandidates off
 * the calling thread and brings its failure back as an exception. A fault of the whole archive
 * ends the read with a message, while a fault of one photo only leaves that candidate without
 * bytes. matchKey and isWebAddress serve the later steps, where a file name or a sheet's address
 * is tied to a person.
 */
#include "core/people/photo_import.h"

#include "core/platform/app_plugins.h"
#include "engine/plugins/file_selector.h"
#include "kit/async.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <stdexcept>
#include <variant>

namespace PhotoImport {

kit::ZipLimits archiveLimits() {
  kit::ZipLimits limits;
  limits.maxEntries = kMaxArchiveEntries;
  limits.maxTotalBytes = kMaxArchiveBytes;
  return limits;
}

QCoro::Task<std::optional<QString>> pickArchive(const AppPlugins& plugins) {
  engine::FileSelector* picker = plugins.find<engine::FileSelector>();
  if (!picker) throw std::runtime_error("no file selection plugin is registered");
  engine::OpenFileOptions options;
  options.filters = {{QStringLiteral("ZIP"), {QStringLiteral("zip")}}};
  options.initialDirectory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Bridges the picker's callback to this coroutine: the callback completes its own copy of the
  // future, which shares its state with the one awaited below.
  kit::Future<std::optional<QString>> picked;
  picker->openFile(options, [picked](std::optional<QString> path) mutable { picked.complete(std::move(path)); });
  const std::optional<QString> path = co_await picked;
  if (!path || path->isEmpty()) co_return std::nullopt;
  const QFileInfo file(*path);
  if (!file.isFile() || file.size() == 0) co_return std::nullopt;
  co_return *path;
}

namespace {

bool isPhotoName(const QString& entryName) {
  const QString lower = entryName.toLower();
  return lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg")) ||
         lower.endsWith(QLatin1String(".png")) || lower.endsWith(QLatin1String(".webp"));
}

QString archiveRefusal(const kit::ZipError& e) {
  switch (e.kind()) {
    case kit::ZipFailure::TooManyEntries:
      return QStringLiteral("The ZIP file holds more than %1 entries; split the photos into smaller archives.")
          .arg(kMaxArchiveEntries);
    case kit::ZipFailure::TooLarge:
      // The limit is 512 << 20 bytes, so shifting it right by 20 puts 512 in the message.
      return QStringLiteral("The ZIP file's contents come to more than %1 MB; split the photos into smaller "
                            "archives.")
          .arg(kMaxArchiveBytes >> 20);
    case kit::ZipFailure::Io: return QStringLiteral("The ZIP file could not be read.");
    default: return QStringLiteral("The file is not a readable ZIP archive.");
  }
}

}  // namespace

QList<Candidate> readCandidates(const QString& archivePath, qint64 maxPhotoBytes) {
  // Held in an optional because the reader is made inside the try block but is still needed after
  // it.
  std::optional<kit::ZipReader> reader;
  try {
    reader.emplace(kit::ZipReader::openFile(archivePath, archiveLimits()));
  } catch (const kit::ZipError& e) {
    throw std::runtime_error(archiveRefusal(e).toStdString());
  }
  QList<Candidate> out;
  for (const kit::ZipEntry& entry : reader->entries()) {
    if (entry.isDirectory || entry.isSymlink || !isPhotoName(entry.name)) continue;
    Candidate candidate;
    // An entry trip/a/12.jpg becomes 12.jpg, so equal names in two folders give two candidates
    // with the same match key.
    candidate.fileName = entry.name.section(QLatin1Char('/'), -1);
    // The declared size stands for photos that are not read; a successful read replaces it with
    // the real length.
    candidate.size = entry.declaredSize;
    // A photo the storage would refuse is never inflated in full: the read stops one byte past the limit.
    if (entry.declaredSize <= maxPhotoBytes) {
      try {
        kit::ZipReadOptions options;
        options.maxBytes = maxPhotoBytes;
        QByteArray bytes = reader->readAll(entry, options);
        candidate.size = bytes.size();
        candidate.bytes = std::move(bytes);
      } catch (const kit::ZipError&) {
        // A damaged photo stays in the list without bytes, so it is counted as failed and the
        // other photos are still read.
        candidate.bytes.reset();
      }
    }
    out << std::move(candidate);
  }
  return out;
}

QCoro::Task<QList<Candidate>> readCandidatesOnWorker(QString archivePath, qint64 maxPhotoBytes) {
  // The job owns copies of its arguments and returns a refusal as text, which is thrown again
  // after the await.
  auto job = [archivePath, maxPhotoBytes]() -> std::variant<QList<Candidate>, QString> {
    try {
      return readCandidates(archivePath, maxPhotoBytes);
    } catch (const std::exception& e) {
      return QString::fromUtf8(e.what());
    }
  };
  QFuture<std::variant<QList<Candidate>, QString>> future = QtConcurrent::run(job);
  std::variant<QList<Candidate>, QString> read = co_await future;
  if (const QString* refusal = std::get_if<QString>(&read)) throw std::runtime_error(refusal->toStdString());
  co_return std::get<QList<Candidate>>(std::move(read));
}

QString matchKey(const QString& fileName) {
  // Only the last dot ends the stem: "A.12 .JPG" gives "a.12", and a name without a dot is used
  // whole.
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot < 0 ? fileName : fileName.left(dot);
  return stem.toLower().trimmed();
}

bool isWebAddress(const QString& url) {
  // Strict mode rejects malformed text instead of repairing it. A path such as C:/photos/1.jpg
  // parses with the scheme "c" and is refused by the test below.
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid()) return false;
  const QString scheme = parsed.scheme().toLower();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parsed.host().isEmpty();
}

}  // namespace PhotoImport
