#pragma once

#include "core/chapter_package/loader/chapter_package_loader.h"
#include "core/logging/app_logger.h"
#include "kit/paths.h"

#include "support/app_fixture.h"
#include "support/chapter_package_builder.h"
#include "support/log_capture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QUuid>

namespace lumora::test {

// The settings box, an empty extraction cache and a folder for this test's package files.
class ChapterPackageTest : public BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    QDir(cacheRoot()).removeRecursively();
    dir = freshDir(QStringLiteral("packages-") + QUuid::createUuid().toString(QUuid::Id128));
  }

  static QString cacheRoot() { return kit::dataPath(QStringLiteral("chapterpkg_cache")); }
  // Names directly inside the cache root, hidden ones included.
  static QStringList cacheFolders() {
    return QDir(cacheRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  }

  QString write(const ChapterPackageBuilder& builder, const QString& name = QStringLiteral("chapter.chapterpkg")) {
    return builder.write(dir + u'/' + name);
  }
  PackageLoadResult load(const QString& path) { return await(loader.load(path)); }
  PackageLoadResult loadBuilt(const ChapterPackageBuilder& builder) { return load(write(builder)); }

  ChapterPackageLoader loader;
  QString dir;
};

}  // namespace lumora::test
