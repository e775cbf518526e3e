#pragma once

#include "core/chapter_package/cache/package_cache_manager.h"
#include "core/chapter_package/models/loaded_chapter_package.h"

#include <QString>

#include <QCoroTask>

// Turns a ".chapterpkg" file into a LoadedChapterPackage, or into the error text the chapter player
// shows. Each content is unpacked once into the extraction cache and its listed digests are verified on
// every load that memory does not answer; the last five successful loads are kept in memory for the
// whole process, keyed by path, modification time and size.
class ChapterPackageLoader {
 public:
  // Never throws: every failure becomes the result's error.
  QCoro::Task<PackageLoadResult> load(QString path);

  PackageCacheManager& cache() { return m_cache; }

 private:
  QCoro::Task<PackageLoadResult> _load(QString path, QString key);

  PackageCacheManager m_cache;
};
