#pragma once

#include "core/chapter_package/loader/package_structure.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <stdexcept>

// A failure of hashing or extraction; its text follows "Package could not be read: ".
class PackageCacheError : public std::runtime_error {
 public:
  explicit PackageCacheError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

struct CachedPackageFolder {
  QString path;
  bool extracted = false;  // true when this call unpacked it; false when a complete folder was found
  std::optional<PackageRefusal> refusal;  // the unpacked files failed their check: nothing was kept
};

// Checks the files of a fresh extraction, unpacked at `unpacked`, before they move to `folder` and count
// as complete: nothing when they pass, else why the package is refused. Runs on a worker.
using PackageFolderCheck =
    std::function<std::optional<PackageRefusal>(const QString& unpacked, const QString& folder)>;

// The extraction cache "chapterpkg_cache" in the data folder: one folder per package content, named by
// the package file's SHA-256, counted complete once it holds "checksum.json". Extraction unpacks into a
// hidden sibling folder that is renamed into place only when whole and passed by the caller's check, so an
// interrupted or refused one never leaves a folder that counts as complete, and a refused one leaves
// nothing; overlapping calls for one package share one extraction (and its check). Work on the disk runs
// on workers; the bookkeeping ("chapterpkg_cache_last_used", eviction) on the calling event loop.
class PackageCacheManager {
 public:
  // The SHA-256 of the file's bytes, read as a stream; throws PackageCacheError.
  QCoro::Task<QString> hashFile(QString path);
  // The package's folder, unpacked from `packagePath` when it is not complete; throws PackageCacheError.
  QCoro::Task<CachedPackageFolder> extractOnce(QString packagePath, QString sha256, PackageFolderCheck check = {});
  // Throws the folder away and unpacks it again from the file: the file's digest names the folder, so
  // the file is the truth when a complete folder fails its checks.
  QCoro::Task<CachedPackageFolder> extractAgain(QString packagePath, QString sha256, PackageFolderCheck check = {});

  QString _cacheRoot() const;
  void _touch(const QString& sha256);
  // Keeps at most "chapterpkg_cache_max" package folders (10) and at most "chapterpkg_cache_max_bytes"
  // (4 GiB) in them, dropping those used longest ago; never the folder of `inUse`, the package being
  // loaded.
  void _evictIfNeeded(const QString& root, const QString& inUse = {});

 private:
  QCoro::Task<CachedPackageFolder> _extract(QString packagePath, QString sha256, QString folder,
                                            PackageFolderCheck check);
};
