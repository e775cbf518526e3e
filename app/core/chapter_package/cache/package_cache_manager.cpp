/*
 * Keeps unpacked packages on disk in folders named by digest and bounds their number and total
 * size. extractOnce returns a complete folder at once; otherwise it goes, like extractAgain,
 * through _extract, which starts unpackPackage on a worker or joins the run already going for that
 * digest. After a successful unpack the use is recorded and old folders are evicted. The maps of
 * running unpacks, written uses and folder sizes are function statics, shared by all managers and
 * held without a lock, so worker code must not touch them.
 */
#include "core/chapter_package/cache/package_cache_manager.h"

#include "core/content_distribution/checksum_engine.h"
#include "core/content_distribution/package_archive_limits.h"
#include "core/logging/app_logger.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/json.h"
#include "kit/paths.h"
#include "kit/zip_reader.h"

#include <QCoroFuture>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QUuid>
#include <QtConcurrent>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

const QString kCacheTag = QStringLiteral("PackageCacheManager");
const QString kLastUsedKey = QStringLiteral("chapterpkg_cache_last_used");
const QString kPartialPrefix = QStringLiteral(".partial-");
constexpr qint64 kTouchIntervalMs = 5000;

// What one extraction did: nothing when it succeeded, else the reason or the check's refusal.
struct UnpackOutcome {
  QString error;
  std::optional<PackageRefusal> refusal;
};

// Copies of the future share one result; the id tells this run from a later one for the same
// digest.
struct RunningUnpack {
  QFuture<UnpackOutcome> future;
  quint64 id = 0;
};

// Extractions running now, by package digest; read and changed on the event loop only.
QHash<QString, RunningUnpack>& unpacksInFlight() {
  static QHash<QString, RunningUnpack> running;
  return running;
}

// Package digest -> when its last-use entry was last written (ms since the epoch).
QHash<QString, qint64>& lastWrittenTouch() {
  static QHash<QString, qint64> written;
  return written;
}

// The last-use map of "chapterpkg_cache_last_used"; anything that is not a JSON object reads empty.
kit::OrderedJson readLastUsed() {
  const QVariant stored = kit::BoxStore::instance().box(QStringLiteral("settings")).get(kLastUsedKey);
  if (stored.typeId() != QMetaType::QString) return kit::OrderedJson::object();
  std::optional<kit::OrderedJson> json = kit::parseJson(stored.toString().toUtf8());
  return json && json->is_object() ? std::move(*json) : kit::OrderedJson::object();
}

// Runs on a worker: unpacks every file entry of the archive into a hidden sibling of `folder`, then
// renames it into place. The archive's names, links and declared sizes are checked before anything is
// written, and an entry stops as soon as it inflates past its declared size; a refused archive leaves the
// cache as it was.
UnpackOutcome unpackPackage(const QString& packagePath, const QString& folder, const kit::ZipLimits& limits,
                            const PackageFolderCheck& check) {
  const QFileInfo target(folder);
  // Digest ab12 gives ".partial-ab12-" and 32 hex digits. _evictIfNeeded cuts the digest out
  // between the dashes, so this format and that parsing must change together. The random tail
  // keeps a new run away from leftovers of an old one.
  const QString partial = target.absolutePath() + u'/' + kPartialPrefix + target.fileName() + u'-' +
                          QUuid::createUuid().toString(QUuid::Id128);
  // Failures leave the worker as text in the outcome, and _extract turns them back into
  // exceptions. Unwinding closes the output file before the handlers delete the partial folder.
  try {
    kit::ZipReader zip = kit::ZipReader::openFile(packagePath, limits);
    if (const QString problem = kit::zipUnpackProblem(zip); !problem.isEmpty()) throw PackageCacheError(problem);
    if (!QDir().mkpath(partial)) throw PackageCacheError(QStringLiteral("cannot create ") + partial);
    for (const kit::ZipEntry& entry : zip.entries()) {
      // Folders are made only as files need them, so an empty directory in the archive does not
      // appear in the cache.
      if (entry.isDirectory) continue;
      const QString path = QDir::cleanPath(partial + u'/' + entry.name);
      if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        throw PackageCacheError(QStringLiteral("cannot create the folder of ") + entry.name);
      }
      QFile out(path);
      if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw PackageCacheError(QStringLiteral("cannot write %1: %2").arg(entry.name, out.errorString()));
      }
      zip.read(entry, [&out, &entry](QByteArrayView piece) {
        if (out.write(piece.data(), piece.size()) != piece.size()) {
          throw PackageCacheError(QStringLiteral("cannot write %1: %2").arg(entry.name, out.errorString()));
        }
      });
      // QFile buffers its writes, so a full disk may show only here; the destructor would close
      // the file without reporting it.
      if (!out.flush()) {
        throw PackageCacheError(QStringLiteral("cannot write %1: %2").arg(entry.name, out.errorString()));
      }
    }
    // An empty function means no check. The check runs before the existing folder is touched, so a
    // refusal deletes only the partial one.
    if (check) {
      if (std::optional<PackageRefusal> refusal = check(partial, folder)) {
        QDir(partial).removeRecursively();
        return {{}, std::move(refusal)};
      }
    }
    // QDir::rename does not replace an existing folder, so the old one must go first; by now its
    // replacement is whole and has passed.
    if (QFileInfo::exists(folder) && !QDir(folder).removeRecursively()) {
      throw PackageCacheError(QStringLiteral("cannot replace ") + folder);
    }
    if (!QDir().rename(partial, folder)) throw PackageCacheError(QStringLiteral("cannot move into ") + folder);
    return {};
  } catch (const kit::ZipError& e) {
    QDir(partial).removeRecursively();
    return {e.message()};
  } catch (const std::exception& e) {
    QDir(partial).removeRecursively();
    return {QString::fromUtf8(e.what())};
  }
}

// Bytes of the files below a complete folder, by folder name; its content never changes once complete.
QHash<QString, qint64>& cachedFolderBytes() {
  static QHash<QString, qint64> bytes;
  return bytes;
}

// Walks the folder once and remembers the sum of its file lengths. Whoever replaces or deletes a
// folder must drop its entry, or the eviction budget is reckoned with the old size.
qint64 cacheFolderBytes(const QString& root, const QString& name) {
  auto& known = cachedFolderBytes();
  if (const auto it = known.constFind(name); it != known.cend()) return *it;
  qint64 total = 0;
  QDirIterator it(root + u'/' + name, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) total += it.nextFileInfo().size();
  known.insert(name, total);
  return total;
}

}  // namespace

// Rethrows whatever standard exception the digest raises as PackageCacheError, so callers have one
// type to catch.
QCoro::Task<QString> PackageCacheManager::hashFile(QString path) {
  try {
    QString digest = co_await sha256OfFile(path);
    co_return digest;
  } catch (const std::exception& e) {
    throw PackageCacheError(QString::fromUtf8(e.what()));
  }
}

QCoro::Task<CachedPackageFolder> PackageCacheManager::extractOnce(QString packagePath, QString sha256,
                                                                   PackageFolderCheck check) {
  const QString root = _cacheRoot();
  const QString folder = root + u'/' + sha256;
  // Only the marker file is looked for, the contents are not verified; a caller that finds them
  // damaged uses extractAgain.
  if (QFileInfo(folder + QStringLiteral("/checksum.json")).isFile()) {
    AppLogger::debug(QStringLiteral("Package already in cache: ") + sha256, kCacheTag);
    // A hit counts as a use, and it evicts as well, so a lowered limit takes effect without a new
    // extraction.
    _touch(sha256);
    _evictIfNeeded(root, sha256);
    co_return CachedPackageFolder{folder, false};
  }
  AppLogger::info(QStringLiteral("Extracting package to cache: ") + sha256, kCacheTag);
  CachedPackageFolder done = co_await _extract(packagePath, sha256, folder, std::move(check));
  co_return done;
}

// Skips the marker test, so even a complete folder is unpacked anew. If a run for this digest is
// already going, its result is taken instead of starting another.
QCoro::Task<CachedPackageFolder> PackageCacheManager::extractAgain(QString packagePath, QString sha256,
                                                                    PackageFolderCheck check) {
  const QString folder = _cacheRoot() + u'/' + sha256;
  AppLogger::info(QStringLiteral("Extracting damaged package again: ") + sha256, kCacheTag);
  CachedPackageFolder done = co_await _extract(packagePath, sha256, folder, std::move(check));
  co_return done;
}

QCoro::Task<CachedPackageFolder> PackageCacheManager::_extract(QString packagePath, QString sha256, QString folder,
                                                                PackageFolderCheck check) {
  static quint64 nextId = 0;
  auto& running = unpacksInFlight();
  RunningUnpack unpack = running.value(sha256);
  // Nothing suspends between this test and the insert, so two callers on the event loop cannot
  // both start a run. One that joins gets the first caller's outcome, and its own path and check
  // go unused.
  if (!running.contains(sha256)) {
    unpack = {QtConcurrent::run(unpackPackage, packagePath, folder, chapterPackageZipLimits(), std::move(check)),
              ++nextId};
    running.insert(sha256, unpack);
  }
  QFuture<UnpackOutcome> pending = unpack.future;
  const UnpackOutcome outcome = co_await pending;
  // Every waiter resumes here and the first removes the entry, before any throw, so a failed run
  // can be tried again. By the time a later waiter resumes, a new run may stand under the digest;
  // the id keeps it from being removed.
  if (running.contains(sha256) && running.value(sha256).id == unpack.id) running.remove(sha256);
  if (!outcome.error.isEmpty()) throw PackageCacheError(outcome.error);
  // A refusal is returned, not thrown, so callers must look at it before they use the path.
  if (outcome.refusal) co_return CachedPackageFolder{folder, true, outcome.refusal};
  // The run may have replaced a folder that was already measured.
  cachedFolderBytes().remove(sha256);
  const QString root = QFileInfo(folder).absolutePath();
  _touch(sha256);
  _evictIfNeeded(root, sha256);
  co_return CachedPackageFolder{folder, true};
}

QString PackageCacheManager::_cacheRoot() const {
  return kit::dataPath(QStringLiteral("chapterpkg_cache"));
}

void PackageCacheManager::_touch(const QString& sha256) {
  const qint64 now = kit::Clock::instance().nowMicros() / 1000;
  auto& written = lastWrittenTouch();
  const auto it = written.constFind(sha256);
  // Spares a settings write on rapid reuse: after a write at 10,000 ms, a use at 14,999 is skipped
  // and one at 15,000 is written. The map starts empty, so the first use in each process is
  // written.
  if (it != written.cend() && now - *it < kTouchIntervalMs) return;
  // Bookkeeping never refuses a package: a failed write is logged and tried again on the next use.
  try {
    kit::OrderedJson lastUsed = readLastUsed();
    lastUsed[sha256.toStdString()] = now;
    kit::BoxStore::instance().box(QStringLiteral("settings")).put(kLastUsedKey,
                                                                  QString::fromUtf8(kit::compactJson(lastUsed)));
    written.insert(sha256, now);
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Last-use write failed"), kCacheTag, QString::fromUtf8(e.what()));
  }
}

// Errors are logged and go no further, since the package being loaded is usable whether or not the
// clean-up works.
void PackageCacheManager::_evictIfNeeded(const QString& root, const QString& inUse) {
  try {
    const qint64 maximum = chapterPackageSetting(QStringLiteral("chapterpkg_cache_max"), 10);
    const qint64 budget = chapterPackageSetting(QStringLiteral("chapterpkg_cache_max_bytes"), 4ll << 30);
    QStringList folders;
    const auto& running = unpacksInFlight();
    for (const QFileInfo& info : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
      const QString name = info.fileName();
      if (name.startsWith(kPartialPrefix)) {
        // What an extraction that was cut off left behind; one still running is left alone.
        const QString sha = name.mid(kPartialPrefix.size()).section(u'-', 0, 0);
        if (!running.contains(sha)) QDir(info.absoluteFilePath()).removeRecursively();
        continue;
      }
      folders << name;
    }
    qint64 total = 0;
    for (const QString& name : folders) total += cacheFolderBytes(root, name);
    if (folders.size() <= maximum && total <= budget) return;
    const kit::OrderedJson lastUsed = readLastUsed();
    // A folder without a numeric entry gets time 0 and so counts as the oldest.
    auto timeOf = [&lastUsed](const QString& name) -> double {
      const auto it = lastUsed.find(name.toStdString());
      return it != lastUsed.end() && it->is_number() ? it->get<double>() : 0.0;
    };
    std::vector<std::pair<double, QString>> byAge;
    for (const QString& name : folders) byAge.emplace_back(timeOf(name), name);
    std::sort(byAge.begin(), byAge.end());
    // With 12 folders and a maximum of 10 the excess is 2: the two oldest go, and more follow
    // while the total is over budget. A negative maximum acts as 0.
    qsizetype excess = folders.size() - std::max<qint64>(maximum, 0);
    for (const auto& [time, name] : byAge) {
      if (excess <= 0 && total <= budget) break;
      // The package in use is passed over without lowering the excess, so the next oldest goes in
      // its place; on its own it may stay above the budget.
      if (name == inUse) continue;
      const QString path = root + u'/' + name;
      AppLogger::info(QStringLiteral("Evicting cached package: ") + path, kCacheTag);
      if (!QDir(path).removeRecursively()) {
        AppLogger::error(QStringLiteral("Cache eviction failed"), kCacheTag, QStringLiteral("cannot delete ") + path);
      }
      // The remembered size must be read before it is dropped, because the files are no longer
      // there to measure.
      total -= cacheFolderBytes(root, name);
      cachedFolderBytes().remove(name);
      --excess;
    }
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Cache eviction failed"), kCacheTag, QString::fromUtf8(e.what()));
  }
}
