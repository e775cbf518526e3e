/*
 * Loads small built packages through the fixture's loader and checks which of two caches answered:
 * one in memory, looked up by file path, or one on disk, with a folder per content named by the
 * SHA-256 of the package file. The results look alike from outside, so the tests compare package
 * pointers to spot memory hits and read captured log lines for the rest. A LogCapture is therefore
 * made just before the load under test. Eviction goes by the last-use times kept in settings, so
 * the tests that depend on them replace the clock and move it by hand.
 */
#include "chapter_package_test_fixture.h"

#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/digest.h"

#include <nlohmann/json.hpp>

#include <QFile>
#include <QFileInfo>

#include <chrono>

namespace {

using lumora::test::ChapterPackageBuilder;
using lumora::test::LogCapture;
using namespace std::chrono_literals;

class PackageCache : public lumora::test::ChapterPackageTest {
 protected:
  // The times are stored as one JSON text under a single settings key, an object from package hash
  // to milliseconds. A missing or unreadable text gives an empty value here, so a size check on it
  // fails instead of the test crashing.
  kit::OrderedJson lastUsed() {
    const auto json = kit::parseJson(settings().get("chapterpkg_cache_last_used").toString().toUtf8());
    return json ? *json : kit::OrderedJson();
  }
};

TEST_F(PackageCache, AnUnchangedFileIsAnsweredFromMemory) {
  const QString path = write(ChapterPackageBuilder());
  const PackageLoadResult first = load(path);
  ASSERT_TRUE(first.ok()) << first.error.toStdString();
  LogCapture log(AppLogger::instance());
  const PackageLoadResult second = load(path);
  EXPECT_EQ(second.package.get(), first.package.get());
  EXPECT_TRUE(log.contains("Package served from in-memory session cache: " + path));
  EXPECT_FALSE(log.contains("Package already in cache"));  // nothing hashed or verified
}

TEST_F(PackageCache, AChangedFileGetsANewFolderAndTheOldOneStays) {
  const QString path = dir + "/chapter.chapterpkg";
  ChapterPackageBuilder first;
  first.write(path);
  const PackageLoadResult a = load(path);
  ASSERT_TRUE(a.ok());
  ChapterPackageBuilder second({.sentences = 3});
  second.write(path);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  // Both writes may fall within one step of the file system's clock, so the modification time is
  // moved 60 s ahead. The change then shows in the time as well, whatever the two file sizes are.
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
  file.close();
  const PackageLoadResult b = load(path);
  ASSERT_TRUE(b.ok()) << b.error.toStdString();
  EXPECT_NE(a.package->sha256(), b.package->sha256());
  EXPECT_EQ(b.package->sentences().size(), 3);
  // Loading the new content must leave the former folder alone, because the package object from
  // the first load still points into it.
  EXPECT_TRUE(QFileInfo::exists(a.package->rootDir() + "/checksum.json"));
  EXPECT_TRUE(QFileInfo::exists(b.package->rootDir() + "/checksum.json"));
}

TEST_F(PackageCache, OneContentUnderTwoPathsSharesOneFolder) {
  ChapterPackageBuilder builder;
  const PackageLoadResult a = load(write(builder, "a.chapterpkg"));
  LogCapture log(AppLogger::instance());
  // A new path misses the memory cache, so a second package object is made, but the content hash
  // leads it to the folder that the first load filled.
  const PackageLoadResult b = load(write(builder, "b.chapterpkg"));
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(a.package.get(), b.package.get());
  EXPECT_EQ(a.package->rootDir(), b.package->rootDir());
  EXPECT_TRUE(log.contains("Package already in cache: " + a.package->sha256()));
}

TEST_F(PackageCache, SixDistinctLoadsLeaveTheFirstOutOfMemory) {
  QStringList paths;
  // Holding the results keeps the six packages alive. A new object then cannot take the address of
  // a freed one, which would spoil the pointer comparisons below.
  QList<PackageLoadResult> results;
  for (int i = 0; i < 6; ++i) {
    paths << write(ChapterPackageBuilder(), QStringLiteral("p%1.chapterpkg").arg(i));
    results << load(paths.last());
    ASSERT_TRUE(results.last().ok());
  }
  // These two checks must come before the reload of paths[0]: bringing that one back into a full
  // memory cache may push out another entry.
  EXPECT_EQ(load(paths[5]).package.get(), results[5].package.get());
  EXPECT_EQ(load(paths[1]).package.get(), results[1].package.get());
  LogCapture log(AppLogger::instance());
  const PackageLoadResult again = load(paths[0]);
  ASSERT_TRUE(again.ok());
  EXPECT_NE(again.package.get(), results[0].package.get());
  EXPECT_FALSE(log.contains("session cache"));
}

TEST_F(PackageCache, TheEleventhFolderEvictsTheLeastRecentlyUsed) {
  kit::ScopedFakeClock clock;
  QStringList shas;
  for (int i = 0; i < 10; ++i) {
    const PackageLoadResult r = loadBuilt(ChapterPackageBuilder());
    ASSERT_TRUE(r.ok());
    shas << r.package->sha256();
    // Ten seconds between the loads give each folder its own last-use time, so the order is
    // certain: shas[0] is the oldest and shas[9] the newest.
    clock.clock.advance(10s);
  }
  EXPECT_EQ(cacheFolders().size(), 10);
  // One folder without a recorded use counts as the oldest of all.
  kit::OrderedJson used = lastUsed();
  ASSERT_EQ(used.size(), 10u);
  // With its entry gone, shas[4] must leave ahead of shas[0], which has the oldest recorded time.
  // If a missing time were skipped or taken as recent, shas[0] would go instead.
  used.erase(shas[4].toStdString());
  settings().put("chapterpkg_cache_last_used", QString::fromUtf8(kit::compactJson(used)));

  LogCapture log(AppLogger::instance());
  const PackageLoadResult eleventh = loadBuilt(ChapterPackageBuilder());
  ASSERT_TRUE(eleventh.ok());
  // The folder list is compared in sorted order, and hashes do not sort by load time, so the
  // expected names are sorted too.
  QStringList expected = shas;
  expected.removeAt(4);
  expected << eleventh.package->sha256();
  expected.sort();
  EXPECT_EQ(cacheFolders(), expected);
  EXPECT_TRUE(log.contains("Evicting cached package: " + cacheRoot() + "/" + shas[4]));

  clock.clock.advance(10s);
  // The twelfth folder is again one too many. shas[4] has already left, so the plain rule by
  // recorded time decides this time.
  ASSERT_TRUE(loadBuilt(ChapterPackageBuilder()).ok());
  EXPECT_FALSE(cacheFolders().contains(shas[0]));  // now the oldest use
  EXPECT_EQ(cacheFolders().size(), 10);
}

TEST_F(PackageCache, TheMaximumComesFromSettingsAndNeverCostsTheLoadedPackage) {
  // Zero leaves room for no folder at all, but the package just loaded is exempt. Both loads
  // succeed; after the second, the first one's folder is gone and its own remains.
  settings().put("chapterpkg_cache_max", 0);
  const PackageLoadResult a = loadBuilt(ChapterPackageBuilder());
  ASSERT_TRUE(a.ok()) << a.error.toStdString();
  const PackageLoadResult b = load(write(ChapterPackageBuilder(), "b.chapterpkg"));
  ASSERT_TRUE(b.ok()) << b.error.toStdString();
  EXPECT_EQ(cacheFolders(), QStringList{b.package->sha256()});
}

// The files a, b and c have the same content under different paths. Loading one path twice would
// be answered from memory, while a new path reaches the cached folder and with it the last-use
// record.
TEST_F(PackageCache, LastUseWritesAreThrottledPerPackage) {
  kit::ScopedFakeClock clock;
  ChapterPackageBuilder builder;
  const PackageLoadResult a = load(write(builder, "a.chapterpkg"));
  ASSERT_TRUE(a.ok());
  const std::string sha = a.package->sha256().toStdString();
  const qint64 first = lastUsed()[sha].get<qint64>();
  EXPECT_EQ(first, clock.clock.nowMicros() / 1000);
  clock.clock.advance(4999ms);
  ASSERT_TRUE(load(write(builder, "b.chapterpkg")).ok());
  // A use 4999 ms after the last write is not recorded and one at 5000 ms is, so the end of the
  // interval counts as passed. The stored time can therefore lag behind the real last use by just
  // under 5 s.
  EXPECT_EQ(lastUsed()[sha].get<qint64>(), first);
  clock.clock.advance(1ms);
  ASSERT_TRUE(load(write(builder, "c.chapterpkg")).ok());
  EXPECT_EQ(lastUsed()[sha].get<qint64>(), first + 5000);
}

// The last-use time steers eviction and is not needed to open a package, so losing it must not
// cost the load.
TEST_F(PackageCache, AFailedLastUseWriteIsLoggedAndTheLoadGoesOn) {
  const QString path = write(ChapterPackageBuilder());
  kit::BoxStore::instance().closeAll();  // every write now fails
  LogCapture log(AppLogger::instance());
  const PackageLoadResult result = load(path);
  EXPECT_TRUE(result.ok()) << result.error.toStdString();
  EXPECT_TRUE(log.has(kit::LogLevel::Error, "[PackageCacheManager] Last-use write failed"));
}

TEST_F(PackageCache, AFolderWithoutChecksumIsExtractedAgain) {
  ChapterPackageBuilder builder;
  const QString path = write(builder);
  // The folder's name is the hash of the package file, so the test can plant it before any load.
  // Without checksum.json it counts as unfinished.
  const QString folder = cacheRoot() + "/" + kit::sha256HexOfFile(path);
  ASSERT_TRUE(QDir().mkpath(folder + "/voice"));
  QFile junk(folder + "/voice/leftover.bin");
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.close();
  const PackageLoadResult result = load(path);
  ASSERT_TRUE(result.ok()) << result.error.toStdString();
  // Extracting over the old content would keep this file, which the package does not contain; its
  // absence shows that the folder was cleared first.
  EXPECT_FALSE(QFileInfo::exists(folder + "/voice/leftover.bin"));
  EXPECT_TRUE(QFileInfo::exists(folder + "/checksum.json"));
}

TEST_F(PackageCache, ADamagedCompleteFolderIsRepairedOnce) {
  ChapterPackageBuilder builder;
  const PackageLoadResult first = load(write(builder, "a.chapterpkg"));
  ASSERT_TRUE(first.ok());
  const QString folder = first.package->rootDir();
  // checksum.json stays in place, so the folder passes as complete until its files are checked.
  // The damage is of two kinds: one file is missing and another has one byte too many.
  ASSERT_TRUE(QFile::remove(folder + "/voice/timing/s2.json"));
  QFile damaged(folder + "/word_map.json");
  ASSERT_TRUE(damaged.open(QIODevice::Append));
  damaged.write(" ");
  damaged.close();

  LogCapture log(AppLogger::instance());
  // The second path keeps the memory cache out of it, so the load has to look at the damaged
  // folder.
  const PackageLoadResult repaired = load(write(builder, "b.chapterpkg"));
  ASSERT_TRUE(repaired.ok()) << repaired.error.toStdString();
  EXPECT_TRUE(QFileInfo::exists(folder + "/voice/timing/s2.json"));
  EXPECT_EQ(kit::sha256HexOfFile(folder + "/word_map.json"), kit::sha256Hex(builder.bytesOf("word_map.json")));
  EXPECT_TRUE(log.contains("Extracting damaged package again: " + first.package->sha256()));
}

TEST_F(PackageCache, ARefusedPackageKeepsNoFolderAndIsCheckedAfreshEachTime) {
  ChapterPackageBuilder builder;
  kit::OrderedJson sums = builder.checksumJson();
  // 64 letters have the length of a SHA-256 in hex, so the entry is well formed and the refusal
  // comes from comparing it with the file's real hash.
  sums["formula_map.json"] = std::string(64, 'a');
  builder.checksums = sums;
  const QString error = "Corrupted package: checksum mismatch in formula_map.json.";
  EXPECT_EQ(load(write(builder, "a.chapterpkg")).error, error);
  EXPECT_EQ(cacheFolders(), QStringList());
  LogCapture log(AppLogger::instance());
  EXPECT_EQ(load(write(builder, "a.chapterpkg")).error, error);  // not remembered: a full load again
  EXPECT_EQ(cacheFolders(), QStringList());
  // The refusal left no folder behind, so the next attempt is a first extraction and not a repair.
  // The two log lines tell these apart.
  EXPECT_TRUE(log.contains("Extracting package to cache: "));
  EXPECT_FALSE(log.contains("Extracting damaged package again"));
}

TEST_F(PackageCache, ARememberedResultWhoseFolderWasRemovedLoadsInFull) {
  const QString path = write(ChapterPackageBuilder());
  const PackageLoadResult first = load(path);
  ASSERT_TRUE(first.ok());
  // The package file itself is unchanged. Without a look at the folder, the loader would hand out
  // a remembered package whose files are gone.
  ASSERT_TRUE(QDir(first.package->rootDir()).removeRecursively());
  LogCapture log(AppLogger::instance());
  const PackageLoadResult second = load(path);
  ASSERT_TRUE(second.ok()) << second.error.toStdString();
  EXPECT_NE(second.package.get(), first.package.get());
  EXPECT_TRUE(log.contains("Extracting package to cache: " + first.package->sha256()));
  EXPECT_TRUE(QFileInfo::exists(first.package->rootDir() + "/checksum.json"));
}

TEST_F(PackageCache, OverlappingLoadsOfOnePackageShareOneExtraction) {
  // The larger content draws the extraction out, which helps the second load to arrive while the
  // first is still at work.
  const QString path = write(ChapterPackageBuilder({.sentences = 40, .audioBytes = 200'000}));
  std::optional<PackageLoadResult> a;
  std::optional<PackageLoadResult> b;
  // The captures of a coroutine lambda live in the lambda object and not in the coroutine's frame,
  // so run and runOther must stay in scope until both loads have finished. The path is taken by
  // value and is copied into the frame.
  auto run = [this](QString p, std::optional<PackageLoadResult>* out) -> QCoro::Task<> {
    out->emplace(co_await loader.load(p));
  };
  // A second loader object is used, so the sharing cannot rest on state held inside one loader.
  ChapterPackageLoader other;
  auto runOther = [&other](QString p, std::optional<PackageLoadResult>* out) -> QCoro::Task<> {
    out->emplace(co_await other.load(p));
  };
  // QCoro tasks start at once and run to their first real wait, so both loads are begun before
  // spinUntil turns the event loop.
  auto first = run(path, &a);
  auto second = runOther(path, &b);
  ASSERT_TRUE(lumora::test::spinUntil([&] { return a && b; }, 60000));
  ASSERT_TRUE(a->ok()) << a->error.toStdString();
  ASSERT_TRUE(b->ok()) << b->error.toStdString();
  EXPECT_EQ(a->package->rootDir(), b->package->rootDir());
  EXPECT_EQ(cacheFolders(), QStringList{a->package->sha256()});
}

}  // namespace
