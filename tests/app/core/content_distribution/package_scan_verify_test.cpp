/*
 * Checks how chapter packages are found on a drive and how a found archive is judged whole or
 * refused. The scanner test lays out a folder tree on disk and compares the paths that come back.
 * The verifier tests write real archives with a builder, change one thing in them and compare the
 * verdict, the error text and the file digest. Error and log texts are mostly compared word for
 * word, so rewording a message in the services breaks these tests. Each archive has to be fully
 * written before it is verified, because the verifier is given a path.
 */
#include "core/content_distribution/package_scanner_service.h"
#include "core/content_distribution/package_verifier_service.h"
#include "core/logging/app_logger.h"
#include "kit/digest.h"

#include "support/app_fixture.h"
#include "support/chapter_package_builder.h"
#include "support/log_capture.h"
#include "support/resident_memory.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>

#include <functional>

#include <unistd.h>

namespace {

using lumora::test::await;
using lumora::test::ChapterPackageBuilder;
using lumora::test::LogCapture;
using lumora::test::ZipItem;
using Json = kit::OrderedJson;

// Creates an empty file, making its parent folders first because QFile does not create them. The
// scanner test needs names, not content. A failed ASSERT_TRUE here leaves this helper but not the
// calling test, which would carry on without the file.
void touchFile(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

QStringList pathsOf(const QList<FoundPackage>& found) {
  QStringList out;
  for (const FoundPackage& p : found) out << p.path;
  return out;
}

// The tree pairs each accepted name with a near miss: an upper-case extension counts but a
// trailing .bak does not, and a package in the eighth folder is found while one in the ninth is
// cut off and logged.
TEST(PackageScanner, FindsPackagesDownToEightFoldersBelowTheRoot) {
  const QString root = lumora::test::freshDir("drive");
  touchFile(root + "/top.chapterpkg");
  touchFile(root + "/LESSON.CHAPTERPKG");
  touchFile(root + "/lesson.chapterpkg.bak");
  QString eight = root;
  // Builds root/d1/d2/.../d8, so deep.chapterpkg sits exactly at the limit and the d9 below it is
  // the first folder beyond.
  for (int i = 1; i <= 8; ++i) eight += QStringLiteral("/d%1").arg(i);
  touchFile(eight + "/deep.chapterpkg");
  touchFile(eight + "/d9/too-deep.chapterpkg");
  QDir().mkpath(root + "/locked");
  touchFile(root + "/locked/hidden.chapterpkg");
  // The package must already be inside, since without read and execute rights an ordinary user can
  // neither list nor enter the folder. The scan has to skip it, log that and still return the
  // rest.
  QFile::setPermissions(root + "/locked", QFileDevice::WriteOwner);
  QFile::link(root + "/top.chapterpkg", root + "/link.chapterpkg");
  // Following this link would report deep.chapterpkg a second time through linked-folder/d2 and so
  // on. The expected list holds neither link, so a scanner that starts to follow links fails here.
  QFile::link(root + "/d1", root + "/linked-folder");

  PackageScannerService scanner;
  LogCapture log(AppLogger::instance());
  QStringList found = pathsOf(await(scanner.scanAll({root})));
  // Restored before the checks, so that a failed one does not leave behind a folder its owner
  // cannot list or empty.
  QFile::setPermissions(root + "/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  found.sort();
  QStringList expected{QDir::toNativeSeparators(root + "/LESSON.CHAPTERPKG"), QDir::toNativeSeparators(eight + "/deep.chapterpkg"),
                       QDir::toNativeSeparators(root + "/top.chapterpkg")};
  if (::geteuid() == 0) expected << QDir::toNativeSeparators(root + "/locked/hidden.chapterpkg");  // root lists anything
  // Sorted after the root-only path is appended. Both lists are sorted, so the order in which the
  // scanner meets the folders does not matter.
  expected.sort();
  EXPECT_EQ(found, expected);
  EXPECT_TRUE(log.contains("Depth limit 8 reached at "));
  if (::geteuid() != 0) EXPECT_TRUE(log.contains("Skipping unlistable directory "));
}

class PackageVerifier : public lumora::test::BoxesFixture {
 protected:
  // Writes the package into the test's folder and waits for the verdict. Repeated calls with the
  // default name go to the same path, so the loop over cases passes a name of its own each time.
  PackageVerification verifyBuilt(const ChapterPackageBuilder& builder, const QString& name = "p.chapterpkg") {
    return await(verifier.verify(builder.write(dir + "/" + name)));
  }
  PackageVerifierService verifier;
  QString dir = lumora::test::freshDir("verify");
};

TEST_F(PackageVerifier, AWholePackagePassesWithItsChapterAndVersion) {
  ChapterPackageBuilder builder;
  builder.json("version.json")["package_version"] = "2.1";
  // A bare folder entry has no bytes to check and must not make the package fail.
  builder.extraEntries.append({"folder/", {}, ZipItem::Kind::Directory});
  LogCapture log(AppLogger::instance());
  const PackageVerification v = verifyBuilt(builder);
  ASSERT_TRUE(v.ok) << v.error.value_or("").toStdString();
  EXPECT_EQ(v.error, std::nullopt);
  EXPECT_EQ(v.packageVersion, "2.1");
  EXPECT_EQ(v.contentKey(), "Class_8|Science|Light");
  EXPECT_EQ(v.sha256, kit::sha256HexOfFile(dir + "/p.chapterpkg"));
  // Counted from the builder rather than written as a number, so the expected log line still holds
  // when the default package gains or loses files.
  const int listed = static_cast<int>(builder.checksumJson().size());
  EXPECT_TRUE(log.contains(QStringLiteral("Verified OK: Class_8|Science|Light v2.1 (%1 checksums, 2 voiced sentences)").arg(listed)));
}

TEST_F(PackageVerifier, WhatStillPasses) {
  struct Case {
    const char* what;
    std::function<void(ChapterPackageBuilder&)> change;
    std::function<void(const PackageVerification&)> check;
  };
  // What is missing here leaves a blank instead of an error: no version.json gives an empty
  // version, and no class gives a key that begins with its separator.
  const Case cases[] = {
      {"no version.json", [](auto& b) { b.removeFile("version.json"); },
       [](const auto& v) { EXPECT_EQ(v.packageVersion, ""); }},
      {"metadata without class", [](auto& b) { b.json("metadata.json").erase("class"); },
       [](const auto& v) { EXPECT_TRUE(v.contentKey().startsWith("|")); }},
      {"an empty checksum list", [](auto& b) { b.checksums = Json::object(); }, [](const auto& v) { EXPECT_TRUE(v.ok); }},
      {"a listed empty entry",
       [](auto& b) {
         b.setFile("empty.bin", {});
         // Replaces the whole list, so the zero-length entry is the one thing listed, and its sum
         // is the digest of no bytes.
         b.checksums = Json{{"empty.bin", kit::sha256Hex(QByteArray()).toStdString()}};
       },
       [](const auto& v) { EXPECT_TRUE(v.ok); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    ChapterPackageBuilder builder;
    c.change(builder);
    const PackageVerification v = verifyBuilt(builder, QStringLiteral("ok%1.chapterpkg").arg(n++));
    EXPECT_TRUE(v.ok) << c.what << ": " << v.error.value_or("").toStdString();
    c.check(v);
  }
}

TEST_F(PackageVerifier, WhatIsRefusedAndWhy) {
  struct Case {
    std::function<void(ChapterPackageBuilder&)> change;
    QString error;
    // True where the refusal still reports the digest of the whole archive. The cases that set it
    // to false hold a JSON value of the wrong type, and for those the digest comes back empty.
    bool keepsDigest = true;
  };
  // A manifest that is an array, or a checksum list with invalid UTF-8, gets the same answer as a
  // missing file. Listed names must match exactly: Word_Map.json does not find word_map.json, and
  // backslashes are not read as folder separators.
  const Case cases[] = {
      {[](auto& b) { b.removeFile("manifest.json"); }, "Missing manifest.json/checksum.json — not a chapterpkg."},
      {[](auto& b) { b.writeChecksum = false; }, "Missing manifest.json/checksum.json — not a chapterpkg."},
      {[](auto& b) { b.setFile("manifest.json", "[1]"); }, "Missing manifest.json/checksum.json — not a chapterpkg."},
      {[](auto& b) { b.setFile("checksum.json", "{\"a\":\"\xff\"}"); },
       "Missing manifest.json/checksum.json — not a chapterpkg."},
      {[](auto& b) { b.json("manifest.json")["format"] = "chapterpkg-v0"; },
       "Unsupported package format \"chapterpkg-v0\"."},
      {[](auto& b) { b.json("manifest.json").erase("format"); }, "Unsupported package format \"\"."},
      {[](auto& b) {
         Json sums = b.checksumJson();
         // The right digest in capitals still counts as a mismatch, because the comparison is
         // case-sensitive.
         sums["word_map.json"] = QString::fromStdString(sums["word_map.json"].get<std::string>()).toUpper().toStdString();
         b.checksums = sums;
       },
       "Corrupted package: checksum mismatch in word_map.json."},
      {[](auto& b) {
         Json sums = Json::object();
         // Both sums are wrong, and the error names the entry that is listed first.
         sums["voice/audio/s2.opus"] = std::string(64, '0');
         sums["word_map.json"] = std::string(64, '0');
         b.checksums = sums;
       },
       "Corrupted package: checksum mismatch in voice/audio/s2.opus."},
      {[](auto& b) { b.checksums = Json{{"Word_Map.json", std::string(64, '0')}}; },
       "Corrupted package: Word_Map.json missing."},
      {[](auto& b) { b.checksums = Json{{"voice\\audio\\s1.opus", std::string(64, '0')}}; },
       "Corrupted package: voice\\audio\\s1.opus missing."},
      {[](auto& b) { b.removeFile("metadata.json"); }, "Missing metadata.json — cannot identify class/subject/chapter."},
      {[](auto& b) { b.json("metadata.json")["chapter"] = 7; }, "Verification failed: \"chapter\" is not a text", false},
      {[](auto& b) { b.json("metadata.json")["teacher_id"] = 7; }, "Verification failed: \"teacher_id\" is not a text",
       false},
      {[](auto& b) { b.json("version.json")["package_version"] = 2; },
       "Verification failed: \"package_version\" is not a text", false},
      {[](auto& b) { b.checksums = Json{{"word_map.json", 5}}; },
       "Verification failed: the checksum of word_map.json is not a text", false},
  };
  // Runs on across both rounds: the 15 cases become bad0 to bad14 when packed and bad15 to bad29
  // when stored, so no archive overwrites another.
  int n = 0;
  // Entries stored as they are come from the one pass over the file, packed ones from libzip: the same
  // answers either way.
  for (const bool stored : {false, true}) {
    for (const Case& c : cases) {
      ChapterPackageBuilder builder;
      builder.storeEntries = stored;
      c.change(builder);
      const QString path = builder.write(dir + QStringLiteral("/bad%1.chapterpkg").arg(n++));
      const PackageVerification v = await(verifier.verify(path));
      EXPECT_FALSE(v.ok);
      EXPECT_EQ(v.error, c.error) << (stored ? "stored" : "packed");
      EXPECT_EQ(v.sha256, c.keepsDigest ? kit::sha256HexOfFile(path) : QString()) << c.error.toStdString();
      // A refused package carries no class, even where its metadata.json names one.
      EXPECT_EQ(v.className, std::nullopt);
    }
  }
  const PackageVerification absent = await(verifier.verify(dir + "/absent.chapterpkg"));
  EXPECT_EQ(absent.error, "File not found: " + dir + "/absent.chapterpkg");
  EXPECT_EQ(absent.sha256, "");
  QFile junk(dir + "/junk.chapterpkg");
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a zip");
  junk.close();
  EXPECT_TRUE(await(verifier.verify(junk.fileName())).error->startsWith("Not a valid zip / corrupted archive: "));
}

TEST_F(PackageVerifier, AStoredEntryWhoseBytesFailTheirCrcIsRefusedListedOrNot) {
  struct Case {
    const char* what;
    bool listed;
  };
  int n = 0;
  for (const Case& c : {Case{"listed", true}, Case{"unlisted", false}}) {
    ChapterPackageBuilder builder;
    builder.storeEntries = true;
    // With word_map.json alone on the list, no checksum covers s1.opus, so its CRC is what must
    // reveal the damage.
    if (!c.listed) builder.checksums = Json{{"word_map.json", builder.checksumJson()["word_map.json"]}};
    const QString path = builder.write(dir + QStringLiteral("/crc%1.chapterpkg").arg(n++));
    // The untouched archive has to pass first, which ties the later refusal to the one changed
    // byte.
    ASSERT_TRUE(await(verifier.verify(path)).ok) << c.what;
    QByteArray bytes = lumora::test::readFileBytes(path);
    // The search works because the entry is stored uncompressed, so its bytes appear in the
    // archive as they are.
    const qsizetype at = bytes.indexOf(builder.bytesOf("voice/audio/s1.opus"));
    ASSERT_GT(at, 0) << c.what;
    bytes[at + 10] = static_cast<char>(bytes[at + 10] ^ 0x5a);  // the stored bytes change, their CRC does not
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const PackageVerification v = await(verifier.verify(path));
    EXPECT_FALSE(v.ok) << c.what;
    EXPECT_EQ(v.error, "Verification failed: entry voice/audio/s1.opus is damaged: CRC error") << c.what;
  }
}

TEST_F(PackageVerifier, LargeAndLyingEntriesAreHashedAsTheyInflate) {
  // 128 MiB of zeros (four times what the memory may grow by) in a few hundred kilobytes, listed:
  // hashed as it inflates, never held.
  constexpr qint64 kZeros = 128ll << 20;
  // The expected digest is fed 128 chunks of 1 MiB, so the test does not hold the 128 MiB either
  // and distort its own memory measurement.
  kit::Sha256 expected;
  const QByteArray chunk(1 << 20, '\0');
  for (qint64 i = 0; i < kZeros; i += chunk.size()) expected.addData(chunk);
  ChapterPackageBuilder builder;
  Json sums = builder.checksumJson();
  sums["voice/audio/big.opus"] = expected.hexResult().toStdString();
  builder.checksums = sums;
  builder.extraEntries.append(ZipItem{"voice/audio/big.opus", {}, ZipItem::Kind::File, false, kZeros});
  const QString honest = builder.write(dir + "/big.chapterpkg");
  // Shows that the entry really was compressed: under 4 MiB on disk for 128 MiB of content.
  EXPECT_LT(QFileInfo(honest).size(), 4 << 20);
  // Taken after the archive is built, so the builder's own memory is not counted as growth caused
  // by the verifier.
  const qint64 before = lumora::test::residentBytes();
  const PackageVerification ok = await(verifier.verify(honest));
  EXPECT_TRUE(ok.ok) << ok.error.value_or("").toStdString();
  EXPECT_LT(lumora::test::residentBytes() - before, 32ll << 20);

  // The same archive claiming a small size for that entry: a zip bomb.
  const QString bomb = builder.write(dir + "/bomb.chapterpkg");
  lumora::test::claimSize(bomb, "voice/audio/big.opus", 1000);
  const PackageVerification refused = await(verifier.verify(bomb));
  EXPECT_EQ(refused.error,
            "Package too large to verify: entry voice/audio/big.opus inflates beyond its declared size of 1000 bytes.");
  // The digest is that of the altered file, so it is reported even though the entry was refused
  // while inflating.
  EXPECT_EQ(refused.sha256, kit::sha256HexOfFile(bomb));
  EXPECT_LT(lumora::test::residentBytes() - before, 32ll << 20);

  // More entries than the player unpacks.
  ChapterPackageBuilder many;
  // The padding alone is one over the limit of 20000. The package's own files come on top, which
  // is why the expected count is taken from the builder.
  for (int i = 0; i < 20'001; ++i) {
    many.extraEntries.append(ZipItem{QStringLiteral("pad/%1").arg(i), {}, ZipItem::Kind::File, true});
  }
  const QString crowded = many.write(dir + "/many.chapterpkg");
  EXPECT_EQ(await(verifier.verify(crowded)).error,
            QStringLiteral("Package too large to verify: the archive holds %1 entries, more than 20000.")
                .arg(many.items().size()));
}

TEST_F(PackageVerifier, AMetadataFileBeyond16MiBIsTooLargeToVerify) {
  ChapterPackageBuilder builder;
  Json metadata = builder.json("metadata.json");
  // This value alone is 16777217 characters, one more than 16 MiB, so the file is over the limit
  // whatever else it holds.
  metadata["notes"] = std::string((16 << 20) + 1, 'x');
  builder.setJson("metadata.json", metadata);
  EXPECT_EQ(verifyBuilt(builder).error, "Package too large to verify: metadata.json is larger than 16 MiB.");
}

TEST_F(PackageVerifier, VerifiesAllInOrder) {
  ChapterPackageBuilder good;
  ChapterPackageBuilder bad;
  bad.removeFile("metadata.json");
  const QList<FoundPackage> found{{good.write(dir + "/a.chapterpkg")}, {bad.write(dir + "/b.chapterpkg")}};
  const QList<PackageVerification> results = await(verifier.verifyAll(found));
  ASSERT_EQ(results.size(), 2);
  EXPECT_TRUE(results[0].ok);
  EXPECT_FALSE(results[1].ok);
  // The path shows that the second result belongs to the second package, not merely that one of
  // the two failed.
  EXPECT_EQ(results[1].packagePath, dir + "/b.chapterpkg");
}

}  // namespace
