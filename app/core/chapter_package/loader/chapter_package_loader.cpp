#include "core/chapter_package/loader/chapter_package_loader.h"

#include "core/chapter_package/loader/package_structure.h"
#include "core/logging/app_logger.h"
#include "kit/digest.h"
#include "kit/json.h"
#include "kit/zip_reader.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QStringList>
#include <QtConcurrent>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

const QString kLoaderTag = QStringLiteral("ChapterPackageLoader");
constexpr qsizetype kSessionCacheSize = 5;

// Successful results of this process, by file key, and their keys oldest first.
struct SessionCache {
  QHash<QString, PackageLoadResult> results;
  QStringList order;
};
SessionCache& sessionCache() {
  static SessionCache cache;
  return cache;
}

void rememberResult(const QString& key, const PackageLoadResult& result) {
  SessionCache& cache = sessionCache();
  cache.results.insert(key, result);
  cache.order.removeAll(key);
  cache.order.append(key);
  while (cache.order.size() > kSessionCacheSize) cache.results.remove(cache.order.takeFirst());
}

// The digest of one listed entry: `missing` when it has no file (or would lie outside the folder).
struct EntryDigest {
  bool missing = false;
  QString digest;
  QString error;
};

EntryDigest digestOfEntry(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isFile()) return {true, {}, {}};
  try {
    return {false, kit::sha256HexOfFile(path), {}};
  } catch (const std::exception& e) {
    return {false, {}, QString::fromUtf8(e.what())};
  }
}

// One of the seven files of step 8, read and parsed.
struct ParsedFile {
  std::optional<kit::OrderedJson> json;
  std::optional<PackageRefusal> failure;
};

// What the checks of a folder found: the package, or why it is refused.
struct CheckedChapterPackage {
  std::shared_ptr<const LoadedChapterPackage> package;
  std::optional<PackageRefusal> failure;
  std::optional<PkgVersion> version;
  qsizetype checksums = 0;
};

// Steps 4 to 11 over the files in `folder`, on a worker; the package names `rootDir` as its folder (the
// files of a fresh extraction are checked before they move there).
CheckedChapterPackage checkChapterPackage(const QString& sha256, const QString& folder, const QString& rootDir) {
  CheckedChapterPackage checked;
  try {
    const PackageFolderFiles files(folder);
    const PackageHeader header = readPackageHeader(files);
    checked.version = header.version;
    QStringList paths;
    paths.reserve(header.checksums.size());
    for (const auto& [entry, digest] : header.checksums) {
      paths << (kit::zipEntryNameProblem(entry).isEmpty() ? folder + u'/' + entry : QString());
    }
    const QList<EntryDigest> digests = QtConcurrent::blockingMapped(paths, digestOfEntry);
    for (qsizetype i = 0; i < header.checksums.size(); ++i) {
      const auto& [entry, expected] = header.checksums[i];
      if (digests[i].missing) throw PackageRefusal{QStringLiteral("Corrupted package: ") + entry + QStringLiteral(" missing.")};
      if (!digests[i].error.isEmpty()) throw PackageRefusal::unreadable(digests[i].error);
      if (digests[i].digest != expected) {
        throw PackageRefusal{QStringLiteral("Corrupted package: checksum mismatch in ") + entry + QStringLiteral(".")};
      }
    }
    checked.checksums = header.checksums.size();
    const QList<ParsedFile> parsed =
        QtConcurrent::blockingMapped(packageMapFileNames(), [&files](const QString& name) -> ParsedFile {
          try {
            std::optional<kit::OrderedJson> json = readPackageJson(files, name);
            if (!json) throw PackageRefusal::unreadable(name + QStringLiteral(" is missing"));
            return {std::move(json), std::nullopt};
          } catch (const PackageRefusal& refusal) {
            return {std::nullopt, refusal};
          }
        });
    QList<kit::OrderedJson> maps;
    for (const ParsedFile& file : parsed) {
      if (file.failure) throw *file.failure;
      maps << *file.json;
    }
    PackageContent content = readPackageContent(maps, files);
    checked.package = std::make_shared<const LoadedChapterPackage>(
        sha256, rootDir, std::move(content.metadata), std::move(content.words), std::move(content.sentences),
        std::move(content.paragraphs), std::move(content.formulas), std::move(content.diagrams),
        std::move(content.timings));
  } catch (const PackageRefusal& refusal) {
    checked.failure = refusal;
  }
  return checked;
}

PackageLoadResult failed(const PackageRefusal& failure) {
  if (failure.unexpected) AppLogger::error(QStringLiteral("Package load failed"), kLoaderTag, failure.text);
  return PackageLoadResult::failure(failure.shown());
}

QCoro::Task<CheckedChapterPackage> checkCachedFolder(QString sha256, QString folder) {
  QFuture<CheckedChapterPackage> pending = QtConcurrent::run(checkChapterPackage, sha256, folder, folder);
  CheckedChapterPackage checked = co_await pending;
  co_return checked;
}

}  // namespace

QCoro::Task<PackageLoadResult> ChapterPackageLoader::load(QString path) {
  try {
    const QFileInfo info(path);
    if (!info.isFile()) co_return PackageLoadResult::failure(QStringLiteral("Package file not found: ") + path);
    const QString key = path + u'|' + QString::number(info.lastModified().toMSecsSinceEpoch()) + u'|' +
                        QString::number(info.size());
    const SessionCache& cache = sessionCache();
    const auto hit = cache.results.constFind(key);
    // A remembered result counts only while its folder is still there to play from.
    if (hit != cache.results.cend() && QFileInfo(hit->package->rootDir() + QStringLiteral("/checksum.json")).isFile()) {
      AppLogger::debug(QStringLiteral("Package served from in-memory session cache: ") + path, kLoaderTag);
      co_return *hit;
    }
    PackageLoadResult result = co_await _load(path, key);
    co_return result;
  } catch (const std::exception& e) {
    co_return failed(PackageRefusal::unreadable(QString::fromUtf8(e.what())));
  }
}

QCoro::Task<PackageLoadResult> ChapterPackageLoader::_load(QString path, QString key) {
  const QString sha256 = co_await m_cache.hashFile(path);
  // A fresh extraction is checked before its folder counts as complete, so that a refused package leaves
  // nothing in the cache; the package that check builds serves this load.
  auto checked = std::make_shared<CheckedChapterPackage>();
  const PackageFolderCheck check = [sha256, checked](const QString& unpacked, const QString& folder) {
    *checked = checkChapterPackage(sha256, unpacked, folder);
    return checked->failure;
  };
  CachedPackageFolder folder = co_await m_cache.extractOnce(path, sha256, check);
  if (!folder.extracted) {
    *checked = co_await checkCachedFolder(sha256, folder.path);
    if (checked->failure) {
      // The file names the folder, so a complete folder that fails is damage to the cache, mended once.
      AppLogger::warning(
          QStringLiteral("Cached package failed its checks, extracting it again: ") + checked->failure->text,
          kLoaderTag);
      *checked = {};
      folder = co_await m_cache.extractAgain(path, sha256, check);
    }
  }
  if (folder.refusal) co_return failed(*folder.refusal);
  if (!checked->package) {
    // Another load's extraction, which checked its own files, unpacked this folder: read it here.
    *checked = co_await checkCachedFolder(sha256, folder.path);
    if (checked->failure) co_return failed(*checked->failure);
  }
  if (checked->version) {
    AppLogger::info(QStringLiteral("Package version ") + checked->version->packageVersion + QStringLiteral(" (") +
                        checked->version->format + u')',
                    kLoaderTag);
  }
  const LoadedChapterPackage& package = *checked->package;
  AppLogger::info(QStringLiteral("Package Loaded: %1 (%2 words, %3 voiced sentences, %4 checksums OK)")
                      .arg(package.metadata().chapter, QString::number(package.words().size()),
                           QString::number(package.timings().size()), QString::number(checked->checksums)),
                  kLoaderTag);
  PackageLoadResult result = PackageLoadResult::success(checked->package);
  rememberResult(key, result);
  co_return result;
}
