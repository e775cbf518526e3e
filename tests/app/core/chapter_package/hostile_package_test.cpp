/*
 * Loads packages that try to write outside their folder, that exceed the limits, or whose
 * extraction is killed halfway, and checks what is left on disk. Refused packages must leave the
 * cache empty, and for escaping names the whole data folder is compared before and after. For the
 * kill, the test starts its own executable again with a single disabled test selected and passes
 * the package and the data folder through the environment. Once the child is dead, the parent
 * loads the same package into the same cache, which must succeed and clear the remains.
 */
#include "chapter_package_test_fixture.h"

#include "kit/digest.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

namespace {

using lumora::test::ChapterPackageBuilder;
using lumora::test::ZipItem;

class HostilePackage : public lumora::test::ChapterPackageTest {
 protected:
  // Every file below `root`, as paths relative to it.
  static QStringList filesBelow(const QString& root) {
    QStringList out;
    // Hidden brings in dot files and System broken links, both of which a plain listing leaves
    // out. Links to folders are not followed, so the walk stays below the root.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(root).relativeFilePath(it.next());
    // The order of a folder listing is not fixed, and the lists are compared as a whole.
    out.sort();
    return out;
  }
};

TEST_F(HostilePackage, EntriesThatWouldLeaveTheFolderRefuseThePackageAndWriteNothing) {
  const QString home = qEnvironmentVariable("LUMORA_HOME");
  // Target of the absolute name and of the link, so it has to stay empty in each case.
  const QString outside = lumora::test::freshDir("outside");
  struct Case {
    const char* what;
    QList<ZipItem> entries;
  };
  // In the case with two entries the order matters: the first would turn voice/out into a link to
  // the outside folder, and the second would then write through it.
  const Case cases[] = {
      {"climbing out", {{"../escape.txt", "x"}}},
      {"climbing out twice", {{"voice/../../../escape.txt", "x"}}},
      {"absolute", {{outside + "/abs.txt", "x"}}},
      {"drive prefix", {{"C:escape.txt", "x"}}},
      {"backslash", {{"voice\\..\\..\\escape.txt", "x"}}},
      {"link then a file through it",
       {{"voice/out", outside.toUtf8(), ZipItem::Kind::Symlink}, {"voice/out/through.txt", "x"}}},
      {"link alone", {{"teacher.link", "/etc/passwd", ZipItem::Kind::Symlink}}},
  };
  const QStringList homeBefore = filesBelow(home);
  for (const Case& c : cases) {
    ChapterPackageBuilder builder;
    builder.extraEntries = c.entries;
    const PackageLoadResult result = loadBuilt(builder);
    EXPECT_FALSE(result.ok()) << c.what;
    EXPECT_TRUE(result.error.startsWith("Package could not be read: ")) << c.what << ": " << result.error.toStdString();
    EXPECT_EQ(cacheFolders(), QStringList()) << c.what;  // no package folder, no temporary one
    EXPECT_EQ(filesBelow(outside), QStringList()) << c.what;
  }
  QStringList homeAfter = filesBelow(home);
  // The test's own archives go into a packages- folder, which therefore changes without any
  // escape. Both lists are filtered in the same way before they are compared.
  homeAfter.removeIf([](const QString& f) { return f.startsWith("packages-") || f.startsWith("boxes-"); });
  QStringList before = homeBefore;
  before.removeIf([](const QString& f) { return f.startsWith("packages-") || f.startsWith("boxes-"); });
  EXPECT_EQ(homeAfter, before);
}

TEST_F(HostilePackage, TooManyEntriesOrTooManyBytesRefuseThePackage) {
  {
    ChapterPackageBuilder builder;
    // Padding starts from the package's own entry count, so filling up to 20,001 goes exactly one
    // over the default limit of 20,000.
    const int files = static_cast<int>(builder.fileNames().size()) + 1;  // with checksum.json
    // Stored, not deflated: libzip sets up a compressor per deflated entry, minutes for 20,000 of them.
    for (int i = files; i < 20'001; ++i) {
      builder.extraEntries.append(ZipItem{QStringLiteral("pad/%1").arg(i), {}, ZipItem::Kind::File, true});
    }
    const PackageLoadResult result = loadBuilt(builder);
    EXPECT_EQ(result.error, "Package could not be read: the archive holds 20001 entries, more than 20000");
    EXPECT_EQ(cacheFolders(), QStringList());
  }
  {
    // The limit is a setting; an archive at the limit is still a package.
    settings().put("chapterpkg_max_entries", 30);
    ChapterPackageBuilder builder;
    const int files = static_cast<int>(builder.fileNames().size()) + 1;
    // Brings the total to exactly 30, which still loads; the one entry added afterwards makes 31.
    for (int i = files; i < 30; ++i) builder.extraEntries.append(ZipItem{QStringLiteral("pad/%1").arg(i), {}});
    EXPECT_TRUE(load(write(builder, "full.chapterpkg")).ok());
    builder.extraEntries.append(ZipItem{"pad/one-more", {}});
    EXPECT_EQ(load(write(builder, "over.chapterpkg")).error,
              "Package could not be read: the archive holds 31 entries, more than 30");
    settings().remove("chapterpkg_max_entries");
    // The package at the limit did load and left its folder, which would fail the checks for an
    // empty cache below.
    QDir(cacheRoot()).removeRecursively();
  }
  // The declared sizes are summed before anything inflates: one large entry, or many that pass the total
  // together.
  settings().put("chapterpkg_max_unpacked_bytes", 1 << 20);
  // The first list passes the limit of 1,048,576 bytes with one entry of 4 MiB. In the second
  // neither entry does so alone, but together they declare 1,200,000.
  for (const QList<ZipItem>& entries : {QList<ZipItem>{{"bomb.bin", QByteArray(4 << 20, '\0')}},
                                        QList<ZipItem>{{"a.bin", QByteArray(600'000, '\0')},
                                                       {"b.bin", QByteArray(600'000, '\0')}}}) {
    ChapterPackageBuilder builder;
    builder.extraEntries = entries;
    const PackageLoadResult result = load(write(builder, "bomb.chapterpkg"));
    EXPECT_TRUE(result.error.startsWith("Package could not be read: the entries declare ")) << result.error.toStdString();
    // The sum includes the package's own files, so only the text on either side of the number is
    // compared.
    EXPECT_TRUE(result.error.endsWith("bytes in all, more than 1048576")) << result.error.toStdString();
    EXPECT_EQ(cacheFolders(), QStringList());
  }
}

// Run only as the child of the test below: loads the package named in the environment into the cache
// of the parent's data folder, and is killed on the way.
TEST_F(HostilePackage, DISABLED_ChildExtraction) {
  // Switched before the load, so that the extraction lands in the cache which the parent is
  // watching.
  qputenv("LUMORA_HOME", qgetenv("LUMORA_CHILD_HOME"));
  load(qEnvironmentVariable("LUMORA_CHILD_PACKAGE"));
}

TEST_F(HostilePackage, ALoadKilledDuringExtractionLeavesNoCompleteFolder) {
  // Many sentences with large clips keep the extraction running long enough for the parent to
  // catch it halfway.
  ChapterPackageBuilder builder({.sentences = 200, .audioBytes = 512 * 1024});
  builder.storeEntries = true;
  const QString path = write(builder);
  const QString sha = kit::sha256HexOfFile(path);
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LUMORA_CHILD_HOME", qEnvironmentVariable("LUMORA_HOME"));
  env.insert("LUMORA_CHILD_PACKAGE", path);
  // A sharded parent would hand its shard to the child, which would then run nothing.
  env.remove("GTEST_TOTAL_SHARDS");
  env.remove("GTEST_SHARD_INDEX");
  child.setProcessEnvironment(env);
  // The filter selects the one test, and the flag is needed because gtest otherwise skips names
  // that start with DISABLED_.
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", "--gtest_filter=HostilePackage.DISABLED_ChildExtraction"});
  ASSERT_TRUE(child.waitForStarted());
  bool partialSeen = false;
  QElapsedTimer t;
  t.start();
  // Polls without a pause so as not to miss the partial folder; the limit of 60 seconds ends the
  // wait if the child hangs.
  while (child.state() == QProcess::Running && t.elapsed() < 60'000) {
    const QStringList names = QDir(cacheRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    // Extraction works in a folder named .partial- plus the digest. Waiting for clip s20 makes
    // sure that files are already on disk when the kill comes.
    if (!names.isEmpty() && names.first().startsWith(".partial-" + sha) &&
        QFileInfo::exists(cacheRoot() + "/" + names.first() + "/voice/audio/s20.opus")) {
      ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
      partialSeen = true;
      break;
    }
  }
  // Waits until the child is gone, so that nothing changes in the cache during the checks.
  child.waitForFinished();
  ASSERT_TRUE(partialSeen) << "the child ended before it could be killed";
  // The plain digest is the name of a finished folder, so it must not exist after an extraction
  // that was cut off.
  EXPECT_FALSE(QFileInfo::exists(cacheRoot() + "/" + sha));

  // The same file again, with the remains still in place: the load has to succeed in spite of
  // them.
  const PackageLoadResult result = load(path);
  ASSERT_TRUE(result.ok()) << result.error.toStdString();
  EXPECT_EQ(cacheFolders(), QStringList{sha});  // what the killed extraction left is gone too
}

}  // namespace
