#include "core/chapter_package/loader/chapter_package_loader.h"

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
const QString kFormat = QStringLiteral("chapterpkg-v1");
const QString kCouldNotRead = QStringLiteral("Package could not be read: ");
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

// A load that ends with a text of its own ("Corrupted package: ...") or with an unexpected failure, which
// is shown after "Package could not be read: " and logged.
struct LoadFailure {
  QString text;
  bool unexpected = false;

  static LoadFailure unreadable(const QString& reason) { return {reason, true}; }
  QString shown() const { return unexpected ? kCouldNotRead + text : text; }
};

// A path below the package's folder, or nothing when `relative` would lead outside it.
std::optional<QString> insideFolder(const QString& folder, const QString& relative) {
  if (!kit::zipEntryNameProblem(relative).isEmpty()) return std::nullopt;
  return folder + u'/' + relative;
}

// The JSON of a file of the package: nothing when the file is missing; throws LoadFailure when it is
// not one JSON value.
std::optional<kit::OrderedJson> readPackageJson(const QString& folder, const QString& name) {
  QFile file(folder + u'/' + name);
  if (!file.exists()) return std::nullopt;
  if (!file.open(QIODevice::ReadOnly)) throw LoadFailure::unreadable(name + QStringLiteral(": ") + file.errorString());
  std::optional<kit::OrderedJson> json = kit::parseJson(file.readAll());
  if (!json) throw LoadFailure::unreadable(name + QStringLiteral(" is not valid JSON"));
  return json;
}

template <class Record>
Record recordOf(const kit::OrderedJson& json, const QString& name) {
  try {
    return Record::fromJson(json);
  } catch (const PkgFormatError& e) {
    throw LoadFailure::unreadable(name + QStringLiteral(": ") + e.message());
  }
}

template <class Record>
QList<Record> recordsOf(const kit::OrderedJson& json, const QString& name) {
  if (!json.is_array()) throw LoadFailure::unreadable(name + QStringLiteral(": expected a JSON array"));
  QList<Record> out;
  out.reserve(static_cast<qsizetype>(json.size()));
  qsizetype i = 0;
  for (const kit::OrderedJson& item : json) {
    try {
      out << Record::fromJson(item);
    } catch (const PkgFormatError& e) {
      throw LoadFailure::unreadable(name + QStringLiteral(", element %1: ").arg(i) + e.message());
    }
    ++i;
  }
  return out;
}

// Steps 4 to 6 and the list of step 7, read on a worker.
struct FolderHeader {
  std::optional<LoadFailure> failure;
  std::optional<PkgVersion> version;
  QList<std::pair<QString, QString>> checksums;
};

FolderHeader readFolderHeader(const QString& folder) {
  FolderHeader header;
  try {
    if (!QFileInfo(folder + QStringLiteral("/manifest.json")).isFile() ||
        !QFileInfo(folder + QStringLiteral("/checksum.json")).isFile()) {
      throw LoadFailure{QStringLiteral("Package is missing manifest.json/checksum.json — not a chapterpkg.")};
    }
    const std::optional<kit::OrderedJson> manifestJson = readPackageJson(folder, QStringLiteral("manifest.json"));
    if (!manifestJson) throw LoadFailure::unreadable(QStringLiteral("manifest.json is missing"));
    const auto manifest = recordOf<PkgManifest>(*manifestJson, QStringLiteral("manifest.json"));
    if (manifest.format != kFormat) {
      throw LoadFailure{QStringLiteral("Unsupported package format \"") + manifest.format +
                        QStringLiteral("\" — this runtime reads chapterpkg-v1.")};
    }
    if (const auto versionJson = readPackageJson(folder, QStringLiteral("version.json"))) {
      header.version = recordOf<PkgVersion>(*versionJson, QStringLiteral("version.json"));
    }
    const std::optional<kit::OrderedJson> checksumJson = readPackageJson(folder, QStringLiteral("checksum.json"));
    if (!checksumJson) throw LoadFailure::unreadable(QStringLiteral("checksum.json is missing"));
    try {
      header.checksums = pkgChecksumsFromJson(*checksumJson);
    } catch (const PkgFormatError& e) {
      throw LoadFailure::unreadable(QStringLiteral("checksum.json: ") + e.message());
    }
  } catch (const LoadFailure& failure) {
    header.failure = failure;
  }
  return header;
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

const QStringList& mapFileNames() {
  static const QStringList names{
      QStringLiteral("metadata.json"),      QStringLiteral("teacher.profile"),   QStringLiteral("word_map.json"),
      QStringLiteral("sentence_map.json"),  QStringLiteral("paragraph_map.json"), QStringLiteral("formula_map.json"),
      QStringLiteral("diagram_map.json")};
  return names;
}

// One of the seven files of step 8, read and parsed on a worker.
struct ParsedFile {
  std::shared_ptr<const kit::OrderedJson> json;
  std::optional<LoadFailure> failure;
};

ParsedFile parseFolderFile(const QString& path) {
  const QFileInfo info(path);
  try {
    std::optional<kit::OrderedJson> json = readPackageJson(info.absolutePath(), info.fileName());
    if (!json) throw LoadFailure::unreadable(info.fileName() + QStringLiteral(" is missing"));
    return {std::make_shared<const kit::OrderedJson>(std::move(*json)), std::nullopt};
  } catch (const LoadFailure& failure) {
    return {nullptr, failure};
  }
}

struct BuiltPackage {
  std::shared_ptr<const LoadedChapterPackage> package;
  std::optional<LoadFailure> failure;
};

// Steps 8 (records) to 12 (the package), on a worker.
BuiltPackage buildPackage(const QString& sha256, const QString& folder, const QList<ParsedFile>& files) {
  try {
    for (const ParsedFile& file : files) {
      if (file.failure) throw *file.failure;
    }
    const QStringList& names = mapFileNames();
    const auto metadata = recordOf<PkgMetadata>(*files[0].json, names[0]);
    recordOf<PkgTeacherProfile>(*files[1].json, names[1]);
    QList<PkgWord> words = recordsOf<PkgWord>(*files[2].json, names[2]);
    QList<PkgSentence> sentences = recordsOf<PkgSentence>(*files[3].json, names[3]);
    QList<PkgParagraph> paragraphs = recordsOf<PkgParagraph>(*files[4].json, names[4]);
    QList<PkgFormula> formulas = recordsOf<PkgFormula>(*files[5].json, names[5]);
    QList<PkgDiagram> diagrams = recordsOf<PkgDiagram>(*files[6].json, names[6]);
    if (words.isEmpty() || sentences.isEmpty()) {
      throw LoadFailure{QStringLiteral("Package has empty word/sentence maps — nothing to play.")};
    }
    QHash<QString, PkgSentenceTiming> timings;
    for (const PkgSentence& sentence : sentences) {
      if (!sentence.voiced) continue;
      const QString timingName = QStringLiteral("voice/timing/") + sentence.id + QStringLiteral(".json");
      const auto audio = insideFolder(folder, QStringLiteral("voice/audio/") + sentence.id + QStringLiteral(".opus"));
      const auto timing = insideFolder(folder, timingName);
      if (!audio || !timing || !QFileInfo(*audio).isFile() || !QFileInfo(*timing).isFile()) {
        throw LoadFailure{QStringLiteral("Voiced sentence ") + sentence.id +
                          QStringLiteral(" is missing its audio/timing file.")};
      }
      const std::optional<kit::OrderedJson> json = readPackageJson(folder, timingName);
      if (!json) throw LoadFailure::unreadable(timingName + QStringLiteral(" is missing"));
      timings.insert(sentence.id, recordOf<PkgSentenceTiming>(*json, timingName));
    }
    if (timings.isEmpty()) throw LoadFailure{QStringLiteral("Package contains no voiced sentences — nothing to play.")};
    return {std::make_shared<const LoadedChapterPackage>(sha256, folder, metadata, std::move(words),
                                                         std::move(sentences), std::move(paragraphs),
                                                         std::move(formulas), std::move(diagrams), std::move(timings)),
            std::nullopt};
  } catch (const LoadFailure& failure) {
    return {nullptr, failure};
  }
}

PackageLoadResult failed(const LoadFailure& failure) {
  if (failure.unexpected) AppLogger::error(QStringLiteral("Package load failed"), kLoaderTag, failure.text);
  return PackageLoadResult::failure(failure.shown());
}

// Steps 4 to 7 over the folder; a failure here is one that a fresh extraction may mend.
struct FolderCheck {
  std::optional<LoadFailure> failure;
  qsizetype checksums = 0;
};

QCoro::Task<FolderCheck> verifyFolder(QString folder) {
  QFuture<FolderHeader> pendingHeader = QtConcurrent::run(readFolderHeader, folder);
  const FolderHeader header = co_await pendingHeader;
  if (header.failure) co_return FolderCheck{header.failure, 0};
  if (header.version) {
    AppLogger::info(QStringLiteral("Package version ") + header.version->packageVersion + QStringLiteral(" (") +
                        header.version->format + u')',
                    kLoaderTag);
  }
  QStringList paths;
  paths.reserve(header.checksums.size());
  for (const auto& [entry, digest] : header.checksums) paths << insideFolder(folder, entry).value_or(QString());
  QFuture<EntryDigest> pendingDigests = QtConcurrent::mapped(paths, digestOfEntry);
  QFuture<void> allDigests(pendingDigests);
  co_await allDigests;
  const QList<EntryDigest> digests = pendingDigests.results();
  for (qsizetype i = 0; i < header.checksums.size(); ++i) {
    const auto& [entry, expected] = header.checksums[i];
    if (digests[i].missing) {
      co_return FolderCheck{LoadFailure{QStringLiteral("Corrupted package: ") + entry + QStringLiteral(" missing.")}, 0};
    }
    if (!digests[i].error.isEmpty()) co_return FolderCheck{LoadFailure::unreadable(digests[i].error), 0};
    if (digests[i].digest != expected) {
      co_return FolderCheck{
          LoadFailure{QStringLiteral("Corrupted package: checksum mismatch in ") + entry + QStringLiteral(".")}, 0};
    }
  }
  co_return FolderCheck{std::nullopt, header.checksums.size()};
}

// Steps 8 to 12.
QCoro::Task<PackageLoadResult> readPackage(QString sha256, QString folder, qsizetype checksums) {
  QStringList paths;
  for (const QString& name : mapFileNames()) paths << folder + u'/' + name;
  QFuture<ParsedFile> pendingFiles = QtConcurrent::mapped(paths, parseFolderFile);
  QFuture<void> allFiles(pendingFiles);
  co_await allFiles;
  const QList<ParsedFile> files = pendingFiles.results();
  QFuture<BuiltPackage> pendingBuild = QtConcurrent::run(buildPackage, sha256, folder, files);
  const BuiltPackage built = co_await pendingBuild;
  if (built.failure) co_return failed(*built.failure);
  const LoadedChapterPackage& package = *built.package;
  AppLogger::info(QStringLiteral("Package Loaded: %1 (%2 words, %3 voiced sentences, %4 checksums OK)")
                      .arg(package.metadata().chapter, QString::number(package.words().size()),
                           QString::number(package.timings().size()), QString::number(checksums)),
                  kLoaderTag);
  co_return PackageLoadResult::success(built.package);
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
    co_return failed(LoadFailure::unreadable(QString::fromUtf8(e.what())));
  }
}

QCoro::Task<PackageLoadResult> ChapterPackageLoader::_load(QString path, QString key) {
  const QString sha256 = co_await m_cache.hashFile(path);
  CachedPackageFolder folder = co_await m_cache.extractOnce(path, sha256);
  FolderCheck check = co_await verifyFolder(folder.path);
  if (check.failure && !folder.extracted) {
    // The file names the folder, so a complete folder that fails is damage to the cache, mended once.
    AppLogger::warning(QStringLiteral("Cached package failed its checks, extracting it again: ") + check.failure->text,
                       kLoaderTag);
    folder = co_await m_cache.extractAgain(path, sha256);
    check = co_await verifyFolder(folder.path);
  }
  if (check.failure) co_return failed(*check.failure);
  PackageLoadResult result = co_await readPackage(sha256, folder.path, check.checksums);
  if (result.ok()) rememberResult(key, result);
  co_return result;
}
