/*
 * Exercises the records behind content distribution: folder and key naming, install counts, the
 * package index, the deployment log, the library root and file checksums. The index and the log
 * are JSON texts in the app's settings, so those tests plant good or broken text there, go through
 * the service, and check both the result and the logged error. Reading tolerates damage by
 * starting empty, and the next write then replaces the damaged text. The checksum tests use real
 * files and compare digests, memory growth and errors.
 */
#include "core/content_distribution/checksum_engine.h"
#include "core/content_distribution/content_index_service.h"
#include "core/content_distribution/content_library_service.h"
#include "core/content_distribution/deployment_log_service.h"
#include "core/content_distribution/distribution_models.h"
#include "core/logging/app_logger.h"
#include "kit/date_time.h"
#include "kit/digest.h"
#include "kit/json.h"
#include "kit/paths.h"

#include "support/app_fixture.h"
#include "support/log_capture.h"
#include "support/resident_memory.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using lumora::test::await;
using lumora::test::LogCapture;

// For the tests that go through stored settings; the plain TEST cases work on values and files
// alone.
class DistributionRecords : public lumora::test::BoxesFixture {};

// Characters such as ':', '|', slashes and control characters each become "_", so "*?\"<>" gives
// five of them. Trailing dots and spaces are dropped, leading spaces stay, and a name with nothing
// left, such as "..", becomes "_". Without that last step a part could climb out of the library
// folder or vanish from the path.
TEST(SegmentRule, FolderNamePartsStayOnePart) {
  const std::pair<QString, QString> cases[] = {
      {"Class 8", "Class 8"},     {"Maths: Part 1", "Maths_ Part 1"}, {"Light...", "Light"},
      {"..", "_"},                {"", "_"},                          {"a|b", "a_b"},
      {"a\x01" "b", "a_b"},       {"x. . .", "x"},                    {"a/b\\c", "a_b_c"},
      {"*?\"<>", "_____"},        {"विज्ञान", "विज्ञान"},             {" lead", " lead"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(sanitizeSegment(in), out) << in.toStdString();
}

TEST(ContentKey, PartsAsWrittenJoinedByBars) {
  // The key keeps the parts unsanitized, unlike the install path below, where "Maths: Part 1"
  // turns into "Maths_ Part 1".
  EXPECT_EQ(contentKeyOf("Class 8", "Science", "Light"), "Class 8|Science|Light");
  PackageVerification v;
  EXPECT_EQ(v.contentKey(), "||");
  const QString root = QDir::toNativeSeparators("/lib");
  // Empty parts still take up a folder level each, so the depth under the root stays the same.
  EXPECT_EQ(ContentLibraryService::installPathFor(root, "", "", "", "a.chapterpkg"),
            QDir::toNativeSeparators("/lib/_/_/_/a.chapterpkg"));
  EXPECT_EQ(ContentLibraryService::installPathFor(root, "Class 8", "Maths: Part 1", "Light...", "L.chapterpkg"),
            QDir::toNativeSeparators("/lib/Class 8/Maths_ Part 1/Light/L.chapterpkg"));
}

TEST(InstallSummaryCounts, EachActionInItsCount) {
  QList<PlannedInstall> plans;
  for (PlannedAction a : {PlannedAction::installNew, PlannedAction::installNew, PlannedAction::update,
                          PlannedAction::skipSame, PlannedAction::ignoreOlder, PlannedAction::rejectCorrupted,
                          PlannedAction::rejectCorrupted}) {
    plans.append(PlannedInstall{{}, a, std::nullopt});
  }
  const InstallSummary s = InstallSummary::fromPlans(plans);
  EXPECT_EQ(s.newCount, 2);
  EXPECT_EQ(s.updateCount, 1);
  EXPECT_EQ(s.sameCount, 1);
  EXPECT_EQ(s.olderCount, 1);
  EXPECT_EQ(s.corruptedCount, 2);
  // Installable means new plus update: 2 + 1 = 3. Same, older and corrupted packages are left out.
  EXPECT_EQ(s.installable(), 3);
  EXPECT_EQ(DetectedDrive({"E:\\", "CONTENT", DriveKind::externalSsd, 1}).toString(),
            "DetectedDrive(E:\\, \"CONTENT\", externalSsd)");
  EXPECT_EQ(driveKindFromName("externalHdd"), DriveKind::externalHdd);
  // An unknown kind name falls back to usb instead of failing.
  EXPECT_EQ(driveKindFromName("floppy"), DriveKind::usb);
}

TEST(IndexedPackageJson, ReadsWhatItWritesAndRefusesWrongTypes) {
  const IndexedPackage p{"Class 8|Science|Light", "Class 8", "Science", "Light", "1.2", "ab", "/lib/x", 42,
                         kit::LocalDateTime(2026, 3, 4, 5, 6, 7, 8).toIso8601()};
  EXPECT_EQ(IndexedPackage::fromJson(p.toJson().toMap()), p);
  // The order of the keys is part of the check, since the two lists are compared element by
  // element.
  EXPECT_EQ(p.toJson().keys(), (QStringList{"contentKey", "className", "subject", "chapter", "version", "sha256",
                                            "installedPath", "sizeBytes", "installedAtIso"}));
  // The time is written as local time, with neither a UTC mark nor an offset.
  EXPECT_FALSE(p.installedAtIso.contains('Z'));
  EXPECT_FALSE(p.installedAtIso.contains('+'));
  // Null counts as missing and gives the empty default, and a fractional size is cut, 7.9 to 7. A
  // value of another type, as in the two throwing cases below, is refused rather than converted.
  const IndexedPackage loose = IndexedPackage::fromJson({{"version", QVariant::fromValue(nullptr)}, {"sizeBytes", 7.9}});
  EXPECT_EQ(loose.version, "");
  EXPECT_EQ(loose.sizeBytes, 7);
  EXPECT_EQ(IndexedPackage::fromJson({}).sizeBytes, 0);
  EXPECT_THROW(IndexedPackage::fromJson({{"version", 3}}), DistributionRecordError);
  EXPECT_THROW(IndexedPackage::fromJson({{"sizeBytes", "3"}}), DistributionRecordError);

  DeploymentLogEntry e{"2026-01-01T10:00:00.000", "k", "1", "school_001", "CONTENT (E:\\)", "rolledBack", std::nullopt};
  // A missing error is written as an explicit null rather than left out, and the fields keep this
  // order in the text.
  EXPECT_EQ(kit::encodeJson(QVariant::fromValue(e.toJson())),
            R"j({"dateIso":"2026-01-01T10:00:00.000","packageKey":"k","version":"1","schoolId":"school_001",)j"
            R"j("deviceLabel":"CONTENT (E:\\)","result":"rolledBack","error":null})j");
  EXPECT_EQ(DeploymentLogEntry::fromJson(e.toJson().toMap()), e);
  e.error = "disk full";
  EXPECT_EQ(DeploymentLogEntry::fromJson(e.toJson().toMap()), e);
  EXPECT_EQ(DeploymentLogEntry::fromJson({}).result, "");
}

TEST_F(DistributionRecords, TheIndexFilesOnePackagePerChapter) {
  ContentIndexService index;
  EXPECT_TRUE(index.loadAll().isEmpty());
  IndexedPackage a{"C|S|A", "C", "S", "A", "1", "aa", "/a", 100, "2026-01-01T00:00:00.000"};
  IndexedPackage b{"C|S|B", "C", "S", "B", "1", "bb", "/b", 50, "2026-01-01T00:00:00.000"};
  await(index.put(a));
  await(index.put(b));
  a.version = "2";
  // The same content key replaces the earlier entry: three puts leave two packages, and the total
  // is 100 + 50 = 150, not 250.
  await(index.put(a));
  EXPECT_EQ(index.count(), 2);
  EXPECT_EQ(index.loadAll().value("C|S|A").version, "2");
  EXPECT_EQ(index.totalContentBytes(), 150);
}

TEST_F(DistributionRecords, AnUnreadableIndexReadsEmptyAndTheNextPutStoresOnlyItsEntry) {
  ContentIndexService index;
  // In turn: a list instead of a map, broken JSON, a setting that is not text, an entry with a
  // numeric version, and an entry that is not a map. One bad entry is enough to make the whole
  // index read as empty.
  for (const QVariant& bad : {QVariant("[1,2]"), QVariant("{not json"), QVariant(QVariantList{1}),
                              QVariant(R"({"k":{"version":5}})"), QVariant(R"({"k":3})")}) {
    settings().put("content_dist_index", bad);
    // Made anew for each bad value, so that each one has to log its own error.
    LogCapture log(AppLogger::instance());
    EXPECT_TRUE(index.loadAll().isEmpty());
    EXPECT_TRUE(log.has(kit::LogLevel::Error, "[ContentIndexService] Index unreadable — starting empty"));
  }
  // The setting still holds the last bad text here. The put builds on the empty index read from
  // it, so the key "k" is gone afterwards.
  await(index.put({"C|S|A", "C", "S", "A", "1", "aa", "/a", 1, ""}));
  const auto stored = kit::decodeJson(settings().get("content_dist_index").toString());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->toMap().keys(), QStringList{"C|S|A"});
}

TEST_F(DistributionRecords, TheLogKeepsTheNewest5000) {
  DeploymentLogService log;
  QVariantList many;
  for (int i = 1; i <= 5000; ++i) {
    many << QVariant::fromValue(DeploymentLogEntry{"", QString::number(i), "", "", "", "installed", std::nullopt}.toJson());
  }
  // The full log is stored in one write, which spares 5000 appends that would each read and
  // rewrite it.
  settings().put("content_dist_deployment_log", kit::encodeJson(many));
  await(log.append({"", "5001", "", "", "", "installed", std::nullopt}));
  const QList<DeploymentLogEntry> entries = log.loadAll();
  ASSERT_EQ(entries.size(), 5000);
  // Entries run from oldest to newest. The append makes 5001, so package "1" is dropped and "2"
  // becomes the first.
  EXPECT_EQ(entries.first().packageKey, "2");
  EXPECT_EQ(entries.last().packageKey, "5001");
}

TEST_F(DistributionRecords, AnUnreadableLogReadsEmpty) {
  DeploymentLogService log;
  for (const QString& bad : {QString("{}"), QString("[1]"), QString("[{\"result\":1}]"), QString("nope")}) {
    settings().put("content_dist_deployment_log", bad);
    LogCapture capture(AppLogger::instance());
    EXPECT_TRUE(log.loadAll().isEmpty());
    EXPECT_TRUE(capture.has(kit::LogLevel::Error, "[DeploymentLogService] Deployment log unreadable — starting empty"));
  }
  // The unreadable "nope" is still stored, so the append starts from an empty log and leaves
  // exactly one entry.
  await(log.append({"d", "k", "", "", "", "failed", QString("boom")}));
  ASSERT_EQ(log.loadAll().size(), 1);
  EXPECT_EQ(log.loadAll().first().error, "boom");
}

TEST_F(DistributionRecords, TheLibraryRootFallsBackStepByStep) {
  ContentLibraryService library;
  // The two lower folders do not exist yet; resolveRoot has to create them, which the isDir check
  // confirms.
  const QString override = lumora::test::freshDir("override") + "/deep/root";
  settings().put("content_dist_library_root", override);
  EXPECT_EQ(await(library.resolveRoot()), QDir::toNativeSeparators(override));
  EXPECT_TRUE(QFileInfo(override).isDir());

  // An override that cannot be a folder (a file is in its way) falls back to the documents folder.
  const QString blocked = lumora::test::freshDir("blocked") + "/file";
  QFile f(blocked);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  settings().put("content_dist_library_root", blocked + "/root");
  // Capturing must start before resolveRoot, which logs the failed override while it falls back.
  LogCapture log(AppLogger::instance());
  const QString root = await(library.resolveRoot());
  EXPECT_TRUE(log.has(kit::LogLevel::Error, "[ContentLibraryService] Override root read failed"));
  EXPECT_EQ(root, QDir::toNativeSeparators(QDir(kit::documentsFolder()).filePath("TESSARO_CONTENT_PACKAGES")));
}

TEST(ChecksumEngine, AFileDigestIsTheDigestOfItsBytesWithMemoryFlat) {
  EXPECT_EQ(sha256OfBytes(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // 256 MiB (eight times what the memory may grow by): a few bytes at each end, a hole between (read
  // back as zeros).
  const QString path = lumora::test::freshDir("digest") + "/large.bin";
  constexpr qint64 kSize = 256ll << 20;
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("head");
  // Seeking past the end and writing there sets the full size without writing the middle: 4 bytes,
  // a gap of kSize - 8, then 4 bytes.
  ASSERT_TRUE(f.seek(kSize - 4));
  f.write("tail");
  f.close();
  kit::Sha256 expected;
  expected.addData("head");
  const QByteArray zeros(1 << 20, '\0');
  // Feeds the gap's 268435448 zeros in pieces of 1 MiB: 255 full ones and a last one of 1048568
  // bytes, which the min keeps from running over.
  qint64 left = kSize - 8;
  while (left > 0) {
    const qint64 n = std::min<qint64>(left, zeros.size());
    expected.addData(QByteArrayView(zeros.constData(), n));
    left -= n;
  }
  expected.addData("tail");
  // Measured after the expected digest is built, so the zero buffer is already counted. Reading
  // the file whole would add about 256 MiB and break the 32 MiB limit.
  const qint64 before = lumora::test::residentBytes();
  EXPECT_EQ(await(sha256OfFile(path)), expected.hexResult());
  EXPECT_LT(lumora::test::residentBytes() - before, 32ll << 20);
}

// A failure must come out of await as an exception, whether the file cannot be opened or breaks
// off while being read. A digest of the bytes read so far would look like a valid checksum.
TEST(ChecksumEngine, AReadErrorReachesTheCaller) {
  const QString dir = lumora::test::freshDir("digest-errors");
  EXPECT_THROW(await(sha256OfFile(dir + "/absent.bin")), std::runtime_error);
  // Opens, then fails on the first read (address 0 of the process is never mapped).
  EXPECT_THROW(await(sha256OfFile("/proc/self/mem")), std::runtime_error);
}

}  // namespace
