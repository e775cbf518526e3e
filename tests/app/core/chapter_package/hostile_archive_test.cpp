/*
 * Hands archives with misleading sizes, names, links and duplicates to both the verifier and the
 * loader, and checks that they refuse for the same reason. In the main table the faulty entries
 * follow those of a valid package, so the refusal can only come from what the case adds. The
 * process's own write counter and the listing of the cache show that a refusal is not preceded by
 * unpacking. The other tests cover a bad manifest, the limit on entries, and a refused load after
 * a good one.
 */
#include "chapter_package_test_fixture.h"

#include "core/content_distribution/package_verifier_service.h"

#include "support/raw_zip.h"

#include <QFile>

namespace {

using lumora::test::ChapterPackageBuilder;
using lumora::test::await;
using lumora::test::RawZipEntry;

// Bytes this process has handed to write() so far.
qint64 bytesWrittenByProcess() {
  // Linux keeps this counter. Where it cannot be read both readings are 0, and so is their
  // difference.
  QFile io(QStringLiteral("/proc/self/io"));
  if (!io.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : io.readAll().split('\n')) {
    // The prefix is seven characters long, so "wchar: 1234" gives 1234.
    if (line.startsWith("wchar: ")) return line.mid(7).toLongLong();
  }
  return 0;
}

// A whole package written entry by entry, followed by what a case adds or changes.
QList<RawZipEntry> packageEntries() {
  ChapterPackageBuilder builder;
  QList<RawZipEntry> out;
  for (const lumora::test::ZipItem& item : builder.items()) out.append({item.name.toUtf8(), item.bytes});
  return out;
}

class HostileArchive : public lumora::test::ChapterPackageTest {};

TEST_F(HostileArchive, BothReadersRefuseEachAtOnceAndWriteNothing) {
  constexpr qint64 kGiB = 1ll << 30;
  struct Case {
    QString what;
    // The values of an entry are its name, its data, the declared size, the entry whose stored
    // bytes it shares, and whether it is a link. -1 leaves the size or the sharing unset. The
    // shared index counts within this list.
    QList<RawZipEntry> extra;
    // Left empty where the text depends on the sum of the declared sizes; the loop then builds it.
    QString problem;  // what both readers say after their own opening words
    // Chooses the verifier's opening words. Only its text for archives that are too large ends in
    // a full stop.
    bool verifierTooLarge = false;
  };
  // One MiB of real data. The declared size is set separately, so an entry can announce 8 GiB
  // without holding it.
  const QByteArray zeros(1 << 20, '\0');
  QList<Case> cases{
      {"one entry declaring 8 GiB",
       {{"voice/audio/big.opus", zeros, 8 * kGiB}},
       {},
       true},
      {"records sharing one entry of 1 GiB",
       {{"voice/audio/big.opus", zeros, kGiB}, {"pad/1", {}, kGiB, 0}, {"pad/2", {}, kGiB, 0}},
       {},
       true},
      {"records sharing one small entry",
       {{"voice/audio/shared.opus", zeros}, {"pad/1", {}, -1, 0}, {"pad/2", {}, -1, 0}},
       "entries voice/audio/shared.opus and pad/1 share stored bytes"},
      {"a declared size smaller than the data",
       {{"voice/audio/lie.opus", QByteArray(64 << 20, '\0'), 1000}},
       "entry voice/audio/lie.opus inflates beyond its declared size of 1000 bytes",
       true},
      {"a name leading outside", {{"voice/../../escape.txt", "x"}}, "entry voice/../../escape.txt leads outside its folder"},
      {"an absolute name", {{"/tmp/abs.txt", "x"}}, "entry /tmp/abs.txt is an absolute path"},
      {"a drive name", {{"C:escape.txt", "x"}}, "entry C:escape.txt names a drive"},
      {"a symbolic link", {{"voice/out", "/etc", -1, -1, true}}, "entry voice/out is a symbolic link"},
      {"one name in two spellings",
       {{"./Metadata.JSON", "{}"}},
       "entries metadata.json and ./Metadata.JSON name the same file"},
  };
  for (const char* special : {"manifest.json", "checksum.json", "version.json", "metadata.json", "teacher.profile",
                              "word_map.json", "sentence_map.json", "paragraph_map.json", "formula_map.json",
                              "diagram_map.json"}) {
    // The second copy would name another chapter, format or checksum list.
    cases.append({QStringLiteral("a second ") + special,
                  {{special, R"({"class":"Class 12","format":"chapterpkg-v1"})"}},
                  QStringLiteral("the archive holds two entries named ") + special});
  }

  PackageVerifierService verifier;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what.toStdString());
    QList<RawZipEntry> entries = packageEntries();
    const int base = static_cast<int>(entries.size());
    for (RawZipEntry e : c.extra) {
      // Moves the index from the case's own list to the whole archive: with 20 package entries,
      // index 0 becomes 20.
      if (e.sameDataAs >= 0) e.sameDataAs += base;
      entries.append(e);
    }
    qint64 declared = 0;
    for (const RawZipEntry& e : entries) {
      // A record that shares data counts with the size of the entry it points to. In the 1 GiB
      // case the three records make 3 GiB plus the package itself, which is above the limit of
      // 2147483648 bytes, or 2 GiB.
      const RawZipEntry& stored = e.sameDataAs >= 0 ? entries[e.sameDataAs] : e;
      declared += stored.declaredSize >= 0 ? stored.declaredSize : stored.data.size();
    }
    // The bombs are refused for what they declare, before anything inflates.
    const QString problem =
        c.problem.isEmpty() ? QStringLiteral("the entries declare %1 bytes in all, more than 2147483648").arg(declared)
                            : c.problem;
    const QString path = dir + QStringLiteral("/hostile.chapterpkg");
    {
      // The block closes the file, and with that flushes it, before either reader opens it.
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(lumora::test::rawZip(entries));
    }
    // Read after the archive is on disk, so that writing the test file itself does not count.
    const qint64 writtenBefore = bytesWrittenByProcess();

    const PackageVerification v = await(verifier.verify(path));
    EXPECT_FALSE(v.ok);
    const QString verifierWords = c.verifierTooLarge ? QStringLiteral("Package too large to verify: ")
                                                     : QStringLiteral("Not a valid zip / corrupted archive: ");
    EXPECT_EQ(v.error.value_or(QString()), verifierWords + problem + (c.verifierTooLarge ? "." : ""));

    const PackageLoadResult loaded = load(path);
    EXPECT_EQ(loaded.error, QStringLiteral("Package could not be read: ") + problem);
    EXPECT_EQ(cacheFolders(), QStringList());
    // Both readers together stay below 4 MiB, far less than the 64 MiB that the entry with the
    // understated size would unpack to.
    EXPECT_LT(bytesWrittenByProcess() - writtenBefore, 4 << 20);
  }
}

TEST_F(HostileArchive, TheVerifierRefusesAManifestThePlayerRefuses) {
  ChapterPackageBuilder builder;
  builder.json("manifest.json")["files"] = "not a list";
  const QString path = write(builder);
  PackageVerifierService verifier;
  const PackageVerification v = await(verifier.verify(path));
  EXPECT_EQ(v.error.value_or(QString()), "Verification failed: manifest.json: \"files\" is not an array");
  EXPECT_TRUE(load(path).error.startsWith("Package could not be read: manifest.json: "));

  // Too many entries for the player is too many for the verifier.
  settings().put("chapterpkg_max_entries", 30);
  ChapterPackageBuilder crowded;
  // Thirty more entries on top of the package's own exceed the limit of 30, however many files the
  // builder writes. The expected number is therefore taken from items().
  for (int i = 0; i < 30; ++i) crowded.extraEntries.append({QStringLiteral("pad/%1").arg(i), {}});
  const QString many = write(crowded, "many.chapterpkg");
  const int count = static_cast<int>(crowded.items().size());
  EXPECT_EQ(await(verifier.verify(many)).error.value_or(QString()),
            QStringLiteral("Package too large to verify: the archive holds %1 entries, more than 30.").arg(count));
  EXPECT_EQ(load(many).error, QStringLiteral("Package could not be read: the archive holds %1 entries, more than 30")
                                  .arg(count));
  settings().remove("chapterpkg_max_entries");
}

TEST_F(HostileArchive, ARefusedLoadLeavesTheCacheAsItWas) {
  ChapterPackageBuilder builder;
  // Fills the cache first, so that there is a folder which the refused load could damage.
  ASSERT_TRUE(loadBuilt(builder).ok());
  const QStringList before = cacheFolders();
  QList<RawZipEntry> entries = packageEntries();
  entries.append(RawZipEntry{"metadata.json", "{}"});
  const QString path = dir + QStringLiteral("/twice.chapterpkg");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(lumora::test::rawZip(entries));
  file.close();
  EXPECT_FALSE(load(path).ok());
  EXPECT_EQ(cacheFolders(), before);
  // The folder's name alone would not show that its contents survived, so one file inside is
  // checked too. value(0) yields an empty name if the cache is empty, which fails here instead of
  // reading out of range.
  EXPECT_TRUE(QFileInfo(cacheRoot() + u'/' + before.value(0) + QStringLiteral("/checksum.json")).isFile());
}

}  // namespace
