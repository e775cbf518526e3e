/*
 * Lays out the application's folders below the documents folder and measures how much disk space
 * they take. The folder methods create what they name on each call, except chapterContentRoot,
 * which only looks for an existing folder. measureUsage ties the two halves together: it first
 * resolves all paths, then walks the trees one after another on a worker and adds up the sizes.
 * The class holds no state that these methods change.
 */
#include "core/storage/local_storage_service.h"

#include "kit/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QtConcurrent>

#include <QCoroFuture>

#include <stdexcept>

const kit::Provider<LocalStorageService> localStorageServiceProvider{
    "localStorageServiceProvider", [](kit::Ref&) { return std::make_shared<LocalStorageService>(); }};

namespace {

QString madeFolder(const QString& relative) {
  const QString path = QDir(kit::documentsFolder()).filePath(relative);
  // mkpath creates missing parents and also succeeds when the folder already exists, so repeated
  // calls do no harm.
  if (!QDir().mkpath(path)) throw std::runtime_error("Cannot create the folder " + path.toStdString());
  return path;
}

// False once the walk met an error: the caller stops where it is.
bool addTreeBytes(const QString& folder, qint64& total) {
  const QDir dir(folder);
  if (!dir.isReadable()) return false;
  // Hidden and system entries are asked for explicitly, since the listing would otherwise leave
  // them out and the size would come out too small. Leaving out "." and ".." keeps the recursion
  // from running in circles.
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
  for (const QFileInfo& entry : entries) {
    // A link is neither followed nor counted, whatever it points at.
    if (entry.isSymbolicLink() || entry.isJunction()) continue;
    if (entry.isDir()) {
      if (!addTreeBytes(entry.filePath(), total)) return false;
    } else if (entry.isFile()) {
      // A new QFileInfo asks the disk again instead of relying on data from the listing. A file
      // that has vanished in between ends the walk.
      QFileInfo now(entry.filePath());
      if (!now.exists()) return false;
      total += now.size();
    }
  }
  return true;
}

}  // namespace

QCoro::Task<QString> LocalStorageService::cctvRoot() const {
  co_return madeFolder(QString::fromLatin1(kCctvFolder));
}

QCoro::Task<QString> LocalStorageService::cctvClipsDir(QString cameraId) const {
  // The id becomes one folder name, so anything that could change the depth of the path is
  // refused; with ".." the clips folder would land beside the camera root instead of inside it.
  const bool unsafe = cameraId.isEmpty() || cameraId == u"." || cameraId == u".." || cameraId.contains(u'/') ||
                      cameraId.contains(u'\\') || cameraId.contains(u':');
  if (unsafe) throw std::invalid_argument("Not a camera id: \"" + cameraId.toStdString() + '"');
  co_return madeFolder(QString::fromLatin1(kCctvFolder) + u'/' + cameraId + QStringLiteral("/clips"));
}

QCoro::Task<QString> LocalStorageService::faceEmbeddingsDir() const {
  co_return madeFolder(QString::fromLatin1(kFaceFolder) + u'/' + QString::fromLatin1(kLayoutSchoolId) +
                       QStringLiteral("/embeddings"));
}

QCoro::Task<QString> LocalStorageService::documentsRoot() const {
  co_return madeFolder(QString::fromLatin1(kDocumentsFolder) + u'/' + QString::fromLatin1(kLayoutSchoolId));
}

QCoro::Task<std::optional<QString>> LocalStorageService::chapterContentRoot() const {
  // The documents folder is tried first, and the user profile only when the content is not there.
  // Nothing is created, so no value means that neither place has the folder.
  const QString inDocuments = QDir(kit::documentsFolder()).filePath(QString::fromLatin1(kContentFolder));
  if (QFileInfo(inDocuments).isDir()) co_return inDocuments;
  // An unset variable reads as empty, which skips the second place.
  const QString profile = qEnvironmentVariable("USERPROFILE");
  if (!profile.isEmpty()) {
    const QString inProfile = QDir::toNativeSeparators(
        QDir(profile).filePath(QStringLiteral("Documents/") + QString::fromLatin1(kContentFolder)));
    if (QFileInfo(inProfile).isDir()) co_return inProfile;
  }
  co_return std::nullopt;
}

qint64 LocalStorageService::sizeOfTree(const QString& folder) {
  // A missing folder counts as 0 bytes. When the walk stops at an error, the sum reached so far is
  // returned, so the result can be lower than the real size.
  if (!QFileInfo(folder).isDir()) return 0;
  qint64 total = 0;
  (void)addTreeBytes(folder, total);
  return total;
}

QCoro::Task<qint64> LocalStorageService::directorySize(QString folder) const {
  // The folder name is copied into the worker call, so the walk does not depend on this
  // coroutine's own variables.
  QFuture<qint64> walk = QtConcurrent::run(&LocalStorageService::sizeOfTree, folder);
  const qint64 bytes = co_await walk;
  co_return bytes;
}

QCoro::Task<LocalStorageUsage> LocalStorageService::measureUsage() const {
  LocalStorageUsage usage;
  usage.cctvPath = co_await cctvRoot();
  const std::optional<QString> content = co_await chapterContentRoot();
  usage.faceEmbeddingsPath = co_await faceEmbeddingsDir();
  usage.documentsPath = co_await documentsRoot();
  // Without chapter content the path field carries a fixed text instead of a path, so the size
  // below is taken from the optional and not from this field.
  usage.chapterContentPath = content ? *content : QString::fromUtf8(LocalStorageUsage::kNoChapterContent);

  // Each walk is awaited before the next begins, so the trees are read one at a time.
  usage.cctvBytes = co_await directorySize(usage.cctvPath);
  if (content) usage.chapterContentBytes = co_await directorySize(*content);
  usage.faceEmbeddingsBytes = co_await directorySize(usage.faceEmbeddingsPath);
  usage.documentsBytes = co_await directorySize(usage.documentsPath);
  usage.totalBytes = usage.cctvBytes + usage.chapterContentBytes + usage.faceEmbeddingsBytes + usage.documentsBytes;
  co_return usage;
}
