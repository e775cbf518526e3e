/*
 * Tests the zip reader on archives built for each case: listing, streaming, size and count limits,
 * damaged data, the single pass over a whole file, and entry names. Archives are written to disk
 * first, then opened by path or from their bytes. Expected refusals run through one helper that
 * turns the thrown ZipError into its kind, so a test can compare it directly.
 */
#include "kit/zip_reader.h"

#include "support/test_util.h"
#include "support/zip_builder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using lumora::test::ZipItem;

QString archiveOf(const QString& name, const QList<ZipItem>& items) {
  const QString path = QDir(lumora::test::freshDir("zip")).filePath(name);
  lumora::test::writeZip(path, items);
  return path;
}

// Only ZipError is caught; another exception type goes on to the test framework. If nothing is
// thrown, the recorded failure fails the test, and the Io returned afterwards merely satisfies the
// return type, so a test expecting Io cannot pass by accident.
kit::ZipFailure failureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const kit::ZipError& e) {
    return e.kind();
  }
  ADD_FAILURE() << "no ZipError";
  return kit::ZipFailure::Io;
}

TEST(ZipReader, ListsEntriesInArchiveOrderWithTheirKinds) {
  const QString path = archiveOf("a.zip", {{"b.txt", "beta"},
                                           {"dir/", {}, ZipItem::Kind::Directory},
                                           {"dir/a.txt", "alpha"},
                                           {"link", "/etc/passwd", ZipItem::Kind::Symlink}});
  kit::ZipReader zip = kit::ZipReader::openFile(path);
  ASSERT_EQ(zip.entries().size(), 4);
  EXPECT_EQ(zip.entries()[0].name, "b.txt");
  // The declared size counts uncompressed bytes: "beta" has 4.
  EXPECT_EQ(zip.entries()[0].declaredSize, 4);
  EXPECT_TRUE(zip.entries()[1].isDirectory);
  EXPECT_FALSE(zip.entries()[2].isDirectory);
  EXPECT_TRUE(zip.entries()[3].isSymlink);
  EXPECT_FALSE(zip.entries()[0].isSymlink);
  ASSERT_NE(zip.find("dir/a.txt"), nullptr);
  EXPECT_EQ(zip.readAll(*zip.find("dir/a.txt")), "alpha");
  EXPECT_EQ(zip.find("missing"), nullptr);
}

TEST(ZipReader, ReadsFromMemoryAsFromAFile) {
  const QString path = archiveOf("m.zip", {{"x", QByteArray(300'000, 'x')}});
  kit::ZipReader zip = kit::ZipReader::openBytes(lumora::test::readFileBytes(path));
  qint64 pieces = 0;
  // read returns the total number of bytes it handed to the sink, here over several calls.
  const qint64 n = zip.read(zip.entries()[0], [&pieces](QByteArrayView) { ++pieces; });
  EXPECT_EQ(n, 300'000);
  EXPECT_GT(pieces, 1);  // streamed, not handed over whole
}

TEST(ZipReader, StopsAtEveryCapWhateverTheHeadersSay) {
  const QString path = archiveOf("caps.zip", {{"one", QByteArray(1'000'000, '\0')}, {"two", QByteArray(1'000'000, '\0')}});
  {
    kit::ZipReader zip = kit::ZipReader::openFile(path);
    qint64 seen = 0;
    // The cap is one byte below the entry's 1,000,000. Pieces may reach the sink before the
    // refusal, but together they never exceed the cap.
    EXPECT_EQ(failureOf([&] { zip.read(zip.entries()[0], [&](QByteArrayView p) { seen += p.size(); }, {.maxBytes = 999'999}); }),
              kit::ZipFailure::TooLarge);
    EXPECT_LE(seen, 999'999);
    // A cap equal to the size is allowed, and the reader still serves another entry after the
    // refused read.
    EXPECT_EQ(zip.readAll(zip.entries()[1], {.maxBytes = 1'000'000}).size(), 1'000'000);
  }
  {
    // The total bounds what the entries declare together, before anything inflates.
    EXPECT_EQ(failureOf([&] { kit::ZipReader::openFile(path, {.maxTotalBytes = 1'999'999}); }),
              kit::ZipFailure::TooLarge);
    // Two entries of 1,000,000 bytes declare exactly 2,000,000 together, so this limit lets them
    // in while 1,999,999 did not.
    kit::ZipReader zip = kit::ZipReader::openFile(path, {.maxTotalBytes = 2'000'000});
    EXPECT_EQ(zip.readAll(zip.entries()[1]).size(), 1'000'000);
  }
}

TEST(ZipReader, RefusesWhatIsNoArchiveOrHoldsTooManyEntries) {
  const QString dir = lumora::test::freshDir("zip-bad");
  QFile junk(dir + "/junk.zip");
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  // The opening bytes are the signature of a local file header, so this shows that a right
  // beginning alone does not make an archive.
  junk.write("PK\x03\x04 not really");
  junk.close();
  EXPECT_EQ(failureOf([&] { kit::ZipReader::openFile(dir + "/junk.zip"); }), kit::ZipFailure::NotAnArchive);
  EXPECT_EQ(failureOf([&] { kit::ZipReader::openFile(dir + "/absent.zip"); }), kit::ZipFailure::Io);
  EXPECT_EQ(failureOf([] { kit::ZipReader::openBytes("plain text"); }), kit::ZipFailure::NotAnArchive);

  QList<ZipItem> many;
  for (int i = 0; i < 11; ++i) many.append({QString::number(i), "x"});
  const QString path = archiveOf("many.zip", many);
  // Eleven entries, named 0 to 10, are refused at a limit of 10 and accepted at 11: the limit is
  // inclusive.
  EXPECT_EQ(failureOf([&] { kit::ZipReader::openFile(path, {.maxEntries = 10}); }), kit::ZipFailure::TooManyEntries);
  EXPECT_EQ(kit::ZipReader::openFile(path, {.maxEntries = 11}).entries().size(), 11);
}

TEST(ZipReader, ReportsADamagedEntry) {
  const QByteArray content(4096, 'k');
  // The last value, true, stores the content uncompressed, which is what lets the search below
  // find it in the archive's raw bytes.
  const QString path = archiveOf("crc.zip", {{"data", content, ZipItem::Kind::File, true}});
  QByteArray bytes = lumora::test::readFileBytes(path);
  const qsizetype at = bytes.indexOf(content.left(64));
  // Headers come before the data, so a hit lies above 0; -1 would mean the content was compressed
  // after all. Offset 100 then falls well inside the 4096 bytes.
  ASSERT_GT(at, 0);
  bytes[at + 100] = 'X';  // the stored bytes change, their CRC does not
  kit::ZipReader zip = kit::ZipReader::openBytes(bytes);
  EXPECT_EQ(failureOf([&] { zip.readAll(zip.entries()[0]); }), kit::ZipFailure::Damaged);
}

TEST(ZipReader, OnePassOverTheFileGivesItsBytesAndThoseOfEachPlainEntryWithItsCrc) {
  QByteArray big(5 << 20, Qt::Uninitialized);  // past one piece of the pass
  // Neighbouring bytes differ, so a lost or doubled byte shows in the comparison. For i = 1, 7919
  // >> 3 is 989, whose low byte is 0xDD.
  for (qsizetype i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) >> 3);
  const QList<ZipItem> items{{"big", big, ZipItem::Kind::File, true},
                             {"packed", QByteArray(50'000, 'p')},
                             {"empty", {}, ZipItem::Kind::File, true},
                             {"small", "small bytes", ZipItem::Kind::File, true}};
  const QString path = archiveOf("pass.zip", items);
  struct Case {
    const char* name;
    bool damageSmall;
  };
  for (const Case& c : {Case{"whole", false}, Case{"one entry's bytes changed", true}}) {
    SCOPED_TRACE(c.name);
    QByteArray file = lumora::test::readFileBytes(path);
    // "small bytes" becomes "smXll bytes". The length stays the same, so every offset in the
    // archive still holds.
    if (c.damageSmall) file[file.indexOf("small bytes") + 2] = 'X';  // the stored bytes change, their CRC does not
    const QString copy = QDir(lumora::test::freshDir("zip-pass")).filePath("pass.zip");
    QFile out(copy);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();

    kit::ZipReader zip = kit::ZipReader::openFile(copy);
    EXPECT_FALSE(zip.find("packed")->storedPlain);
    std::vector<kit::ZipPlainRead> reads;
    QByteArray seenBig;
    // The order differs from the archive's (big, packed, empty, small), so the pass has to match
    // reads to entries by itself. Each crcMatches starts false, so a true afterwards comes from
    // the pass.
    for (const char* name : {"small", "big", "empty"}) {
      ASSERT_TRUE(zip.find(name)->storedPlain) << name;
      reads.push_back({zip.find(name), {}, false});
    }
    // Index 1 is "big". The other two have no sink, yet their CRC is still checked.
    reads[1].sink = [&seenBig](QByteArrayView piece) { seenBig.append(piece); };
    QByteArray whole;
    zip.passOverFile([&whole](QByteArrayView piece) { whole.append(piece); }, reads);
    // Damage does not stop the pass: the whole file is delivered, changed byte included, and only
    // that entry's crcMatches stays false. readAll, by contrast, throws Damaged.
    EXPECT_EQ(whole, file);
    EXPECT_EQ(seenBig, big);
    EXPECT_EQ(reads[0].crcMatches, !c.damageSmall);
    EXPECT_TRUE(reads[1].crcMatches);
    EXPECT_TRUE(reads[2].crcMatches);
  }
  kit::ZipReader zip = kit::ZipReader::openFile(path);
  std::vector<kit::ZipPlainRead> packed{{zip.find("packed"), {}, false}};
  EXPECT_THROW(zip.passOverFile([](QByteArrayView) {}, packed), std::logic_error) << "it inflates only through libzip";
  kit::ZipReader inMemory = kit::ZipReader::openBytes(lumora::test::readFileBytes(path));
  std::vector<kit::ZipPlainRead> none;
  // Even with no entries requested, a reader opened from bytes refuses the pass, because there is
  // no file behind it.
  EXPECT_THROW(inMemory.passOverFile([](QByteArrayView) {}, none), std::logic_error);
}

TEST(ZipReader, RefusesAnEntryInflatingBeyondItsDeclaredSize) {
  const QByteArray content(10'000, 'z');
  const QString path = archiveOf("size.zip", {{"data", content, ZipItem::Kind::File, true}});
  kit::ZipReader zip = kit::ZipReader::openFile(path);
  // Only this copy is altered. The reader's own entry keeps 10,000, which is why the last read
  // still returns the full content.
  kit::ZipEntry claimed = zip.entries()[0];
  claimed.declaredSize = 100;  // what a lying header would claim
  qint64 seen = 0;
  EXPECT_EQ(failureOf([&] { zip.read(claimed, [&](QByteArrayView p) { seen += p.size(); }); }),
            kit::ZipFailure::BeyondDeclared);
  // Pieces handed over before the refusal stay within the claimed 100 bytes.
  EXPECT_LE(seen, 100);
  EXPECT_EQ(zip.readAll(zip.entries()[0]), content);
}

TEST(ZipReader, EntryNamesThatWouldLeaveTheirFolder) {
  struct Case {
    QString name;
    bool safe;
  };
  // Dots are judged by where the path ends up: a/../b stays inside as b, while a/../../b climbs
  // one level above the folder. Absolute paths, drive prefixes, backslashes and the empty name are
  // refused too.
  const Case cases[] = {
      {"manifest.json", true},   {"voice/audio/s1.opus", true}, {"a/../b", true},   {"./a", true},
      {"dir/", true},            {"..", false},                  {"../a", false},    {"a/../../b", false},
      {"/etc/passwd", false},    {"C:evil", false},             {"c:/x", false},    {"a\\b", false},
      {"..\\a", false},          {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kit::zipEntryNameProblem(c.name).isEmpty(), c.safe) << c.name.toStdString();
  }
}

}  // namespace
