/*
 * Decides where the content library lies and how paths inside it are formed. resolveRoot() tries
 * the folder from the settings, then one in the documents folder, then one in the data folder, and
 * makes the first that works. installPathFor() builds a package's path below a given root as text
 * only, passing the folder names through sanitizeSegment().
 */
#include "core/content_distribution/content_library_service.h"

#include "core/logging/app_logger.h"
#include "kit/box_store.h"
#include "kit/paths.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace {

const QString kLibraryTag = QStringLiteral("ContentLibraryService");
const QString kLibraryFolder = QStringLiteral("TESSARO_CONTENT_PACKAGES");

// Makes the folder with its parents; throws with the reason when it is not a folder afterwards.
QString ensureLibraryFolder(const QString& path) {
  if (!QDir().mkpath(path) || !QFileInfo(path).isDir()) {
    throw std::runtime_error(("cannot create the folder " + QDir::toNativeSeparators(path)).toStdString());
  }
  return QDir::toNativeSeparators(QDir::cleanPath(path));
}

}  // namespace

const kit::Provider<ContentLibraryService> contentLibraryServiceProvider{
    QStringLiteral("contentLibraryServiceProvider"), [](kit::Ref&) { return std::make_shared<ContentLibraryService>(); }};

const kit::Provider<kit::AsyncNotifier<QString>> contentLibraryRootProvider =
    kit::futureProvider<QString>(QStringLiteral("contentLibraryRootProvider"),
                                 [](kit::Ref& ref) { return ref.read(contentLibraryServiceProvider).resolveRoot(); });

// Makes a text usable as one folder name. "Class 7: Maths?. " first becomes "Class 7_ Maths_. ",
// then loses its ending and gives "Class 7_ Maths_".
QString sanitizeSegment(QStringView part) {
  QString out;
  out.reserve(part.size());
  for (const QChar c : part) {
    const bool reserved = QStringView(u"\\/:*?\"<>|").contains(c) || c.unicode() <= 0x1F;
    out += reserved ? QChar(u'_') : c;
  }
  // Windows drops dots and spaces at the end of a name, so they are cut here. This also reduces
  // ".." to nothing, which the last line turns into "_", so a segment can't climb to the parent
  // folder.
  qsizetype end = out.size();
  while (end > 0 && (out[end - 1] == u'.' || out[end - 1] == u' ')) --end;
  out.truncate(end);
  return out.isEmpty() ? QStringLiteral("_") : out;
}

QCoro::Task<QString> ContentLibraryService::resolveRoot() {
  try {
    const QVariant override =
        kit::BoxStore::instance().box(QStringLiteral("settings")).get(QStringLiteral("content_dist_library_root"));
    // A stored value that is empty or no text falls through to the default without a log entry. A
    // folder that can't be made throws into the catch below and also leads to the default.
    if (override.typeId() == QMetaType::QString && !override.toString().isEmpty()) {
      co_return ensureLibraryFolder(override.toString());
    }
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Override root read failed"), kLibraryTag, QString::fromUtf8(e.what()));
  }
  try {
    co_return ensureLibraryFolder(QDir(kit::documentsFolder()).filePath(kLibraryFolder));
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Default root creation failed — falling back to app support"), kLibraryTag,
                     QString::fromUtf8(e.what()));
  }
  // The last resort stands outside any try, so its failure reaches the caller: there is no root
  // left to return.
  co_return ensureLibraryFolder(QDir(kit::dataRoot()).filePath(kLibraryFolder));
}

// Creates no folder. The file name is joined as given, so the caller must pass a valid one. An
// empty chapter still gets its level: "D:/lib/", "7", "Maths", "" and "a.zip" give
// "D:/lib/7/Maths/_/a.zip", with backslashes on Windows.
QString ContentLibraryService::installPathFor(const QString& root, const QString& className, const QString& subject,
                                              const QString& chapter, const QString& fileName) {
  QString base = QDir::fromNativeSeparators(root);
  while (base.size() > 1 && base.endsWith(u'/')) base.chop(1);
  const QStringList parts{base, sanitizeSegment(className), sanitizeSegment(subject), sanitizeSegment(chapter),
                          fileName};
  return QDir::toNativeSeparators(parts.join(u'/'));
}
