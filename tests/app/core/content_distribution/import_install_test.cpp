/*
 * Runs the import of chapter packages from a drive into a library folder using real files: verify,
 * plan against the index, back up, copy, then record the outcome in the index and the deployment
 * log. Library wires the services together, and a test usually takes a package through planFor and
 * install and then compares the bytes on disk with the index, the journal and the log. The copier
 * and the storage are fakes, so a test can damage a copy or set the free space. The index, log and
 * journal live in the shared settings box, so building another Library empties them for every
 * Library in the process. A plan holds the digest and index state from the moment it was made,
 * which several tests use by changing files between planning and installing.
 */
#include "core/content_distribution/auto_import_service.h"
#include "core/content_distribution/backup_engine_service.h"
#include "core/content_distribution/content_index_service.h"
#include "core/content_distribution/content_library_service.h"
#include "core/content_distribution/deployment_log_service.h"
#include "core/content_distribution/device_manager_service.h"
#include "core/content_distribution/file_copier.h"
#include "core/content_distribution/install_journal.h"
#include "core/content_distribution/package_installer_service.h"
#include "core/content_distribution/package_scanner_service.h"
#include "core/content_distribution/package_verifier_service.h"
#include "core/content_distribution/storage_manager_service.h"
#include "core/content_distribution/sync_planner.h"
#include "core/content_distribution/usb_detector_service.h"
#include "core/content_distribution/version_manager.h"
#include "core/logging/app_logger.h"
#include "kit/digest.h"

#include "support/app_fixture.h"
#include "support/chapter_package_builder.h"
#include "support/distribution_fakes.h"
#include "support/log_capture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <functional>
#include <memory>

namespace {

using lumora::test::await;
using lumora::test::DamagingCopier;
using lumora::test::DriveListing;
using lumora::test::FixedStorage;
using lumora::test::LogCapture;
using lumora::test::writeChapterPackage;

constexpr qint64 kMiB = 1024 * 1024;
const QString kDevice = QStringLiteral("CONTENT (E:\\)");

// A file that cannot be opened gives the same empty result as an empty file, so a test that cares
// about absence has to check for existence as well.
QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The random suffix keeps libraries built in one test, such as one per loop turn, from finding
// each other's files.
QString uniqueDir(const QString& what) {
  return lumora::test::freshDir(what + u'-' + QUuid::createUuid().toString(QUuid::Id128));
}

// One library and one drive with the real services over them.
struct Library {
  // The settings box is a process-wide singleton and outlives each Library. Without this, a second
  // Library in the same test would start with the index, log and unfinished installs of the first.
  Library() {
    for (const char* key : {"content_dist_index", "content_dist_deployment_log", "content_dist_install_journal"}) {
      kit::BoxStore::instance().box("settings").remove(QString::fromLatin1(key));
    }
  }

  PackageVerification verify(const QString& path) { return await(verifier.verify(path)); }
  // Verifies the file anew and plans it alone against the index as it stands now, so the result
  // depends on what was installed before the call.
  PlannedInstall planFor(const QString& path) { return planner.plan({verify(path)}).first(); }
  InstallResult install(const PlannedInstall& plan) { return await(installer.install(plan, kDevice, root, "school_001")); }
  QString target(const QString& fileName, const QString& chapter = "Light") const {
    return ContentLibraryService::installPathFor(root, "Class 8", "Science", chapter, fileName);
  }
  // The folder name is the package key "Class 8|Science|Light" with each bar turned into an
  // underscore, followed by a folder for the version that was replaced.
  QString backupOf(const QString& version, const QString& fileName) const {
    return QDir(root).filePath("_backups/Class 8_Science_Light/" + version + "/" + fileName);
  }
  QList<DeploymentLogEntry> logged() const { return log.loadAll(); }

  // Members are built in the order they are declared, and later ones take earlier ones: backups
  // needs root and copier, journal needs index and log, and installer needs nearly all the others.
  // Moving one above what it uses would hand it an object that is not built yet.
  QString root = uniqueDir("library");
  QString drive = uniqueDir("drive");
  // Reports the free space a test sets, which lets the space check be tried at exact byte counts.
  FixedStorage storage;
  // Shared by installer and backups, so its switches reach both install copies and restores, and
  // its record of targets covers both.
  DamagingCopier copier;
  ContentLibraryService libraryService;
  ContentIndexService index;
  DeploymentLogService log;
  PackageVerifierService verifier;
  VersionManager versions;
  SyncPlanner planner{versions, index};
  BackupEngineService backups{root, copier};
  InstallJournal journal{index, log};
  PackageInstallerService installer{libraryService, backups, index, log, &storage, copier, journal};
};

using ImportInstall = lumora::test::BoxesFixture;

TEST(VersionManager, ComparesVersionsSegmentBySegment) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // Segments compare as numbers where they can, so 1.10 is above 1.9 and 1.02 equals 1.2. A
  // missing segment counts as zero, which makes 1.2 equal to 1.2.0, and an empty version ranks
  // below 1.0. Segments with letters still get a fixed order, and a number too long for 64 bits
  // must not wrap round to something small.
  const Case cases[] = {
      {"1.10", "1.9", 1},     {"1.2", "1.2.0", 0},   {"1.2", "1.2a", -1},   {"", "1.0", -1},
      {"", "", 0},            {"1.0", "", 1},        {" 1.0 ", "1", 0},     {"2", "10", -1},
      {"1.02", "1.2", 0},     {"+3", "3", 0},        {"-1", "0", -1},       {"-0", "0", 0},
      {"1. 5", "1.5", 0},     {"b", "a", 1},         {"1.2b", "1.2a", 1},   {"1.x", "1.10", 1},
      {"1.99999999999999999999", "1.9", 1},         {"1.-20", "1.-3", -1}, {"  ", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VersionManager::compareVersions(c.a, c.b), c.expected) << c.a << " against " << c.b;
    // Each pair is also compared the other way round. An order that did not turn its sign here
    // could call two packages each newer than the other.
    EXPECT_EQ(VersionManager::compareVersions(c.b, c.a), -c.expected) << c.b << " against " << c.a;
  }
}

TEST_F(ImportInstall, PlansEachPackageAgainstTheIndexAsItWasBeforeTheDrive) {
  Library lib;
  // Writes an index entry with no file behind it. That is enough because planning compares
  // versions and digests from the index and does not need the installed file.
  const auto installed = [&](const QString& chapter, const QString& version, const QString& sha) {
    await(lib.index.put(IndexedPackage{"Class 8|Science|" + chapter, "Class 8", "Science", chapter, version, sha,
                                       lib.target("old.chapterpkg", chapter), 10, "2025-01-01T10:00:00.000"}));
  };
  installed("A", "1.9", "aa");
  installed("B", "2.0", "bb");
  installed("C", "1.2", "same");
  installed("D", "1.2", "old");
  installed("E", "1.0", "ee");
  installed("F", "", "ff");
  installed("G", "1.0", "");
  // A verification that passed, made by hand, so version and digest can be chosen freely without
  // building a package.
  const auto verified = [](const QString& chapter, std::optional<QString> version, const QString& sha) {
    return PackageVerification{"/drive/" + chapter + ".chapterpkg", true, std::nullopt, std::move(version), "Class 8",
                               "Science", chapter, sha};
  };
  struct Case {
    PackageVerification package;
    PlannedAction action;
    std::optional<QString> installedVersion;
  };
  // A is newer by number, though text order would put 1.10 below 1.9. C and D both carry 1.2.0
  // against an installed 1.2, which is the same version, so the digest decides: equal bytes are
  // skipped, different bytes are an update. For E, an empty and a missing version both rank below
  // 1.0 and are ignored as older. F is the reverse, with the installed entry lacking a version.
  const Case cases[] = {
      {verified("A", "1.10", "x"), PlannedAction::update, "1.9"},
      {verified("B", "1.5", "x"), PlannedAction::ignoreOlder, "2.0"},
      {verified("C", "1.2.0", "same"), PlannedAction::skipSame, "1.2"},
      {verified("D", "1.2.0", "new"), PlannedAction::update, "1.2"},
      {verified("E", "", "x"), PlannedAction::ignoreOlder, "1.0"},
      {verified("E", std::nullopt, "x"), PlannedAction::ignoreOlder, "1.0"},
      {verified("F", "1.0", "x"), PlannedAction::update, ""},
      {verified("G", "1.0", "x"), PlannedAction::skipSame, "1.0"},  // nothing to compare the digest with
      {verified("G", "1.0", ""), PlannedAction::skipSame, "1.0"},
      {verified("New", "1.0", "x"), PlannedAction::installNew, std::nullopt},
      {verified("New", "0.1", "y"), PlannedAction::installNew, std::nullopt},  // the index before the drive
      {PackageVerification{"/drive/broken.chapterpkg", false, "Corrupted package: x missing.", std::nullopt,
                           std::nullopt, std::nullopt, std::nullopt, "dd"},
       PlannedAction::rejectCorrupted, std::nullopt},
  };
  // A failed package has no chapter; an index entry under the key of none must not be its installed one.
  await(lib.index.put(IndexedPackage{"||", "", "", "", "1.0", "zz", "/x", 1, "2025-01-01T10:00:00.000"}));
  // Everything goes through one plan call, as the packages of one drive would. Calling it once per
  // package would not show that both "New" packages are judged against the same index.
  QList<PackageVerification> verifications;
  for (const Case& c : cases) verifications << c.package;
  LogCapture log(AppLogger::instance());
  const QList<PlannedInstall> plans = lib.planner.plan(verifications);
  ASSERT_EQ(plans.size(), verifications.size());
  // Plans come back one per verification and in the same order, which is what lets the index i
  // pair them with the cases.
  for (qsizetype i = 0; i < plans.size(); ++i) {
    SCOPED_TRACE(plans[i].verification.packagePath.toStdString());
    EXPECT_EQ(plans[i].action, cases[i].action);
    EXPECT_EQ(plans[i].installedVersion, cases[i].installedVersion);
    EXPECT_EQ(plans[i].verification.packagePath, cases[i].package.packagePath);
  }
  // The warning belongs to case D. It prints 1.2, the version as the index spells it, although the
  // package says 1.2.0.
  EXPECT_TRUE(log.has(kit::LogLevel::Warning,
                      "[VersionManager] Same version (1.2) but different sha256 for Class 8|Science|D — Ondrako likely "
                      "rebuilt without bumping the version. Treating as update to take the newer bytes."));
}

TEST_F(ImportInstall, AnUpdateKeepsTheReplacedFileUnderItsVersion) {
  struct Case {
    const char* installedVersion;
    const char* newVersion;
    const char* backupFolder;
  };
  // The folder takes its name from the version that is replaced, not from the new one. An empty
  // version cannot name a folder, so it becomes an underscore. In the last case the versions are
  // equal and it is the differing digest that makes the plan an update.
  const Case cases[] = {{"1.9", "1.10", "1.9"}, {"", "1.0", "_"}, {"1.2", "1.2.0", "1.2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newVersion);
    Library lib;
    // The two packages lie in separate folders but share a file name, so both install to the same
    // target and the second really replaces the first.
    const QString first = writeChapterPackage(lib.drive + "/v1/light.chapterpkg", "Class 8", "Science", "Light",
                                              c.installedVersion);
    EXPECT_EQ(lib.install(lib.planFor(first)).outcome, InstallOutcome::installed);
    // Read before the second install, since afterwards these bytes exist only in the backup.
    const QByteArray oldBytes = bytesOf(lib.target("light.chapterpkg"));
    // Rebuilt under the same version, the new bytes still count as an update.
    const QString second =
        writeChapterPackage(lib.drive + "/v2/light.chapterpkg", "Class 8", "Science", "Light", c.newVersion);
    const PlannedInstall plan = lib.planFor(second);
    ASSERT_EQ(plan.action, PlannedAction::update);
    LogCapture log(AppLogger::instance());
    EXPECT_EQ(lib.install(plan).outcome, InstallOutcome::updated);

    const QString backup = lib.backupOf(c.backupFolder, "light.chapterpkg");
    EXPECT_EQ(bytesOf(backup), oldBytes);
    EXPECT_EQ(bytesOf(lib.target("light.chapterpkg")), bytesOf(second));
    const IndexedPackage indexed = lib.index.loadAll().value("Class 8|Science|Light");
    EXPECT_EQ(indexed.version, c.newVersion);
    // The index has to name the digest of the new bytes. A later update compares the installed
    // file with this value before it replaces anything.
    EXPECT_EQ(indexed.sha256, kit::sha256HexOfFile(second));
    EXPECT_EQ(indexed.installedPath, lib.target("light.chapterpkg"));
    EXPECT_EQ(indexed.sizeBytes, QFileInfo(second).size());
    EXPECT_TRUE(log.has(kit::LogLevel::Info, "[BackupEngine] Backed up Class 8|Science|Light v" +
                                                 QString::fromUtf8(c.installedVersion) + " → " +
                                                 QDir::toNativeSeparators(backup)));
    EXPECT_TRUE(log.has(kit::LogLevel::Info, "[PackageInstallerService] updated: Class 8|Science|Light → " +
                                                 lib.target("light.chapterpkg")));
    const QList<DeploymentLogEntry> logged = lib.logged();
    // The first entry is the original install and the second the update, so the log grows in order
    // and keeps its older entries.
    ASSERT_EQ(logged.size(), 2);
    EXPECT_EQ(logged[1].result, "updated");
    EXPECT_EQ(logged[1].version, c.newVersion);
  }
}

TEST_F(ImportInstall, OnePackageInstallingFromTwoDrivesAtOnceCopiesToTwoTemporaryFiles) {
  Library lib;
  const QString a = writeChapterPackage(lib.drive + "/a/light.chapterpkg", "Class 8", "Science", "Light", "1.0");
  const QString b = lib.drive + "/b/light.chapterpkg";
  ASSERT_TRUE(QDir().mkpath(QFileInfo(b).absolutePath()));
  ASSERT_TRUE(QFile::copy(a, b));
  // Both plans are made before either install, so each sees an empty index and both are new
  // installs aimed at the same target.
  const PlannedInstall fromA = lib.planFor(a);
  const PlannedInstall fromB = lib.planFor(b);
  // QCoro tasks start when they are created, so both installs are under way before the first is
  // awaited. Awaiting one before creating the other would run them in turn and prove nothing about
  // overlap.
  QCoro::Task<InstallResult> first = lib.installer.install(fromA, "Drive A", lib.root, "school_001");
  QCoro::Task<InstallResult> second = lib.installer.install(fromB, "Drive B", lib.root, "school_001");
  EXPECT_EQ(await(std::move(first)).outcome, InstallOutcome::installed);
  EXPECT_EQ(await(std::move(second)).outcome, InstallOutcome::installed);
  QStringList temporaries = lib.copier.copiedTo.filter(".installing");
  ASSERT_EQ(temporaries.size(), 2);
  // With one shared temporary name, either install could write into the other's half-finished copy
  // or rename it away.
  EXPECT_NE(temporaries[0], temporaries[1]);
  EXPECT_EQ(bytesOf(lib.target("light.chapterpkg")), bytesOf(a));
  // Hidden files are listed too because temporary copies may start with a dot; a plain listing
  // would miss one left behind.
  EXPECT_EQ(QDir(QFileInfo(lib.target("light.chapterpkg")).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList{"light.chapterpkg"});
}

TEST_F(ImportInstall, TheSpaceCheckLeaves200MiBAndIsSkippedWhenTheFreeSpaceIsUnknown) {
  Library lib;
  // A sparse 150 MiB file: the space check never reads it.
  const QString big = lib.drive + "/big.chapterpkg";
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(150 * kMiB));
  }
  // The plan is made by hand because the sparse file is not a real package and would fail
  // verification. Its digest is never compared, since the space check ends the install first.
  const PlannedInstall bigPlan{PackageVerification{big, true, std::nullopt, "1.0", "Class 8", "Science", "Light", "ab"},
                               PlannedAction::installNew, std::nullopt};
  // The file alone would fit: 300 MiB less 150 MiB leaves 150 MiB. That is below the 200 MiB that
  // has to remain, so the install is refused.
  lib.storage.freeBytes = 300 * kMiB;
  EXPECT_EQ(lib.install(bigPlan).outcome, InstallOutcome::failed);
  EXPECT_FALSE(QFileInfo::exists(lib.target("big.chapterpkg")));
  ASSERT_EQ(lib.logged().size(), 1);
  EXPECT_EQ(lib.logged()[0].result, "failed");
  // The message gives the size of the package, 150 times 1048576 or 157286400 bytes, without the
  // reserve added to it.
  EXPECT_EQ(lib.logged()[0].error, "Not enough disk space for Class 8|Science|Light (157286400 bytes needed).");

  const QString small = writeChapterPackage(lib.drive + "/small.chapterpkg", "Class 8", "Science", "Light", "1.0");
  const qint64 size = QFileInfo(small).size();
  struct Case {
    std::optional<qint64> freeBytes;
    InstallOutcome outcome;
  };
  // The limit itself is allowed: package size plus reserve installs, and one byte less fails. An
  // unknown amount of free space does not block the install.
  const Case cases[] = {{std::nullopt, InstallOutcome::installed},
                        {size + PackageInstallerService::kReserveBytes, InstallOutcome::installed},
                        {size + PackageInstallerService::kReserveBytes - 1, InstallOutcome::failed}};
  for (const Case& c : cases) {
    // A new library for each case, because a chapter installed by the previous turn would be
    // planned as the same version and skipped.
    Library fresh;
    fresh.storage.freeBytes = c.freeBytes;
    EXPECT_EQ(fresh.install(fresh.planFor(small)).outcome, c.outcome) << c.freeBytes.value_or(-1);
    EXPECT_EQ(QFileInfo::exists(fresh.target("small.chapterpkg")), c.outcome == InstallOutcome::installed);
  }
}

TEST_F(ImportInstall, ADamagedCopyRollsBackOrLeavesNothingTheIndexCouldName) {
  // Describes the state before the damaged copy, the switches for the copier, and what has to be
  // left on disk and in the index afterwards.
  struct Case {
    const char* what;
    bool update;
    bool removeInstalledFile;
    bool failRestore;
    InstallOutcome outcome;
    const char* error;
    bool oldBytesBack;  // else the target is gone
    bool indexKeepsOld;  // else the chapter has no entry
  };
  // An update reports rolledBack when the old file is still in place at the end, and failed when
  // there is no old file to fall back on. In the third case the file was already gone, so the
  // target stays empty while the index goes on naming 1.9: a failed install does not alter the
  // index.
  const Case cases[] = {
      {"an update with a backup", true, false, false, InstallOutcome::rolledBack,
       "Copy corrupted mid-transfer; restored previous working version.", true, true},
      {"a new chapter", false, false, false, InstallOutcome::failed, "Copy corrupted mid-transfer; install aborted.",
       false, false},
      {"an update whose file was removed by hand", true, true, false, InstallOutcome::failed,
       "Copy corrupted mid-transfer; install aborted.", false, true},
      // The installed file is never touched before the copy is proved, so no restore is needed.
      {"an update whose backup could not be copied back", true, false, true, InstallOutcome::rolledBack,
       "Copy corrupted mid-transfer; restored previous working version.", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Library lib;
    QByteArray oldBytes;
    if (c.update) {
      const QString old = writeChapterPackage(lib.drive + "/old/light.chapterpkg", "Class 8", "Science", "Light", "1.9");
      ASSERT_EQ(lib.install(lib.planFor(old)).outcome, InstallOutcome::installed);
      oldBytes = bytesOf(lib.target("light.chapterpkg"));
      // Removed after its bytes were read and while the index still lists it, as when someone
      // deletes the file by hand.
      if (c.removeInstalledFile) QFile::remove(lib.target("light.chapterpkg"));
    }
    const QString next = writeChapterPackage(lib.drive + "/light.chapterpkg", "Class 8", "Science", "Light", "1.10");
    const PlannedInstall plan = lib.planFor(next);
    ASSERT_EQ(plan.action, c.update ? PlannedAction::update : PlannedAction::installNew);
    // Set only after the old version went in; switched on earlier, it would spoil the install that
    // the update cases start from.
    lib.copier.damageInstalls = true;
    lib.copier.failRestores = c.failRestore;
    const int before = static_cast<int>(lib.logged().size());
    LogCapture log(AppLogger::instance());

    EXPECT_EQ(lib.install(plan).outcome, c.outcome);
    EXPECT_TRUE(log.has(kit::LogLevel::Error,
                        "[PackageInstallerService] Copy checksum mismatch for Class 8|Science|Light — attempting recovery"));
    const QString target = lib.target("light.chapterpkg");
    if (c.oldBytesBack) {
      EXPECT_EQ(bytesOf(target), oldBytes);
    } else {
      EXPECT_FALSE(QFileInfo::exists(target));
    }
    const QMap<QString, IndexedPackage> index = lib.index.loadAll();
    EXPECT_EQ(index.contains("Class 8|Science|Light"), c.indexKeepsOld);
    if (c.indexKeepsOld) EXPECT_EQ(index.value("Class 8|Science|Light").version, "1.9");
    // The backup was made before the copy went wrong and stays there. There is none to check when
    // the installed file had been removed.
    if (c.update && !c.removeInstalledFile) EXPECT_EQ(bytesOf(lib.backupOf("1.9", "light.chapterpkg")), oldBytes);
    EXPECT_EQ(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(),
              c.oldBytesBack ? 1 : 0);  // no copy left beside the target
    // An install that fails in an orderly way closes its journal record as well. A record left
    // here would make the next settle treat it as interrupted.
    EXPECT_TRUE(lib.journal.loadAll().isEmpty());
    const QList<DeploymentLogEntry> logged = lib.logged();
    ASSERT_EQ(logged.size(), before + 1);
    EXPECT_EQ(logged.last().result, installOutcomeName(c.outcome));
    EXPECT_EQ(logged.last().error, c.error);
  }
}

TEST_F(ImportInstall, EveryPlanEndsInOneResultAndOneLogEntry) {
  Library lib;
  const QString installedOnce =
      writeChapterPackage(lib.drive + "/same.chapterpkg", "Class 8", "Science", "Same", "1.0");
  ASSERT_EQ(lib.install(lib.planFor(installedOnce)).outcome, InstallOutcome::installed);
  // An index entry alone, with no file, is enough for version 1.0 to be planned as older than the
  // installed 2.0.
  await(lib.index.put(IndexedPackage{"Class 8|Science|Older", "Class 8", "Science", "Older", "2.0", "x",
                                     lib.target("o.chapterpkg", "Older"), 1, "2025-01-01T10:00:00.000"}));
  const QString older = writeChapterPackage(lib.drive + "/o.chapterpkg", "Class 8", "Science", "Older", "1.0");
  lumora::test::ChapterPackageBuilder broken;
  // The checksum list names a file that the package does not contain, so verification fails and
  // the plan becomes a rejection.
  broken.checksums = lumora::test::ChapterPackageBuilder::Json{{"missing.bin", "00"}};
  const QString corrupt = broken.write(lib.drive + "/bad.chapterpkg");
  const QString vanishing = writeChapterPackage(lib.drive + "/gone.chapterpkg", "Class 8", "Science", "Gone", "1.0");
  QList<PlannedInstall> plans = lib.planner.plan(
      {lib.verify(installedOnce), lib.verify(older), lib.verify(corrupt), lib.verify(vanishing)});
  // Deleted after planning, so the plan still says to install and the missing file is met in the
  // middle of the work. Deleting it earlier would test verification instead.
  QFile::remove(vanishing);
  const int before = static_cast<int>(lib.logged().size());
  LogCapture log(AppLogger::instance());

  // Results come back one per plan and in plan order. An exception inside one install is turned
  // into a failed result and logged, and does not reach the caller.
  const QList<InstallResult> results = await(lib.installer.installAll(plans, kDevice, lib.root, ""));
  ASSERT_EQ(results.size(), 4);
  EXPECT_EQ(results[0].outcome, InstallOutcome::skipped);
  EXPECT_EQ(results[1].outcome, InstallOutcome::skipped);
  EXPECT_EQ(results[2].outcome, InstallOutcome::corrupted);
  EXPECT_EQ(results[3].outcome, InstallOutcome::failed);
  EXPECT_FALSE(QFileInfo::exists(lib.target("o.chapterpkg", "Older")));
  EXPECT_TRUE(log.has(kit::LogLevel::Error, "[PackageInstallerService] Install crashed for Class 8|Science|Gone"));

  const QList<DeploymentLogEntry> logged = lib.logged();
  ASSERT_EQ(logged.size(), before + 4);
  const QStringList results4{"skipped", "skipped", "corrupted", "failed"};
  for (int i = 0; i < 4; ++i) {
    const DeploymentLogEntry& e = logged[before + i];
    EXPECT_EQ(e.result, results4[i]);
    EXPECT_EQ(e.deviceLabel, kDevice);
    EXPECT_EQ(e.schoolId, "");
    // Local time without an offset, with three to six digits for the fraction of a second.
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3,6}$)").match(e.dateIso).hasMatch()) << e.dateIso.toStdString();
  }
  EXPECT_EQ(logged[before].packageKey, "Class 8|Science|Same");
  EXPECT_EQ(logged[before].version, "1.0");
  EXPECT_EQ(logged[before].error, std::nullopt);
  // A package that failed verification has no class, subject or chapter, so its key is made of the
  // separators alone.
  EXPECT_EQ(logged[before + 2].packageKey, "||");
  EXPECT_EQ(logged[before + 2].error, "Corrupted package: missing.bin missing.");
  // The wording comes from whatever the copy threw, so the test asks only that some reason was
  // recorded.
  ASSERT_TRUE(logged[before + 3].error.has_value());
  EXPECT_FALSE(logged[before + 3].error->isEmpty());
}

TEST_F(ImportInstall, TwoPackagesOfOneNewChapterInstallInScanOrderAndTheLaterStays) {
  Library lib;
  const QString first = writeChapterPackage(lib.drive + "/a.chapterpkg", "Class 8", "Science", "Light", "1.0");
  const QString second = writeChapterPackage(lib.drive + "/b.chapterpkg", "Class 8", "Science", "Light", "1.1");
  // Planned together against an empty index, so the second package is also a new install and not
  // an update of the first.
  const QList<PlannedInstall> plans = lib.planner.plan({lib.verify(first), lib.verify(second)});
  ASSERT_EQ(plans.size(), 2);
  EXPECT_EQ(plans[0].action, PlannedAction::installNew);
  EXPECT_EQ(plans[1].action, PlannedAction::installNew);
  // Installs follow plan order, which decides the outcome here: the entry for 1.1 overwrites the
  // one for 1.0. In the opposite order the index would end up naming 1.0.
  const QList<InstallResult> results = await(lib.installer.installAll(plans, kDevice, lib.root, "school_001"));
  EXPECT_EQ(results[0].outcome, InstallOutcome::installed);
  EXPECT_EQ(results[1].outcome, InstallOutcome::installed);
  const IndexedPackage kept = lib.index.loadAll().value("Class 8|Science|Light");
  EXPECT_EQ(kept.version, "1.1");
  // The target keeps the name of the package file, so these two do not overwrite each other and
  // the index points at the later one.
  EXPECT_EQ(kept.installedPath, lib.target("b.chapterpkg"));
  // Renamed packages leave the earlier file in its chapter folder.
  EXPECT_TRUE(QFileInfo::exists(lib.target("a.chapterpkg")));
  EXPECT_EQ(lib.logged().size(), 2);
  EXPECT_EQ(lib.logged()[1].schoolId, "school_001");
}

TEST_F(ImportInstall, BackupsNeverReplaceOtherBytesOfTheSameVersionAndRestoresNeedTheirBackup) {
  Library lib;
  LogCapture log(AppLogger::instance());
  // A missing file is not an error for a backup: it gives no path and leaves a debug line.
  EXPECT_EQ(await(lib.backups.backupExisting(lib.target("none.chapterpkg"), "Class 8|Science|Light", "1.0", "00")),
            std::nullopt);
  EXPECT_TRUE(log.has(kit::LogLevel::Debug, "[BackupEngine] No existing file to back up at "));

  const QString installed = lib.target("light.chapterpkg");
  QDir().mkpath(QFileInfo(installed).absolutePath());
  // A second build of one version is kept beside the first; the same bytes again are not copied again.
  struct Step {
    const char* bytes;
    const char* folder;
  };
  // When the plain version folder already holds other bytes, the backup goes to the version, an
  // underscore and the first twelve hex digits of the digest.
  const QString secondFolder = "1.0_" + kit::sha256Hex("second").left(12);
  // A null folder stands for secondFolder. The third step returns to the first bytes and has to
  // find the backup in 1.0 again, even though another build was saved in between.
  const Step steps[] = {{"first", "1.0"}, {"second", nullptr}, {"first", "1.0"}};
  for (const Step& step : steps) {
    QFile f(installed);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(step.bytes);
    f.close();
    const std::optional<QString> backup = await(
        lib.backups.backupExisting(installed, "Class 8|Science|Light", "1.0", kit::sha256Hex(step.bytes)));
    ASSERT_TRUE(backup);
    EXPECT_EQ(QDir::fromNativeSeparators(*backup),
              lib.backupOf(step.folder ? QString::fromUtf8(step.folder) : secondFolder, "light.chapterpkg"));
    EXPECT_EQ(bytesOf(*backup), step.bytes);
  }
  // Read once more after all the steps: the second build must not have overwritten the first one's
  // backup.
  EXPECT_EQ(bytesOf(lib.backupOf("1.0", "light.chapterpkg")), "first");
  // Bars and colons become underscores because Windows does not allow them in folder names.
  EXPECT_EQ(QDir::fromNativeSeparators(lib.backups._contentDir("a|b:c")), QDir(lib.root).filePath("_backups/a_b_c"));

  // Neither folder in this path exists yet, so the restore has to create them itself.
  const QString elsewhere = QDir(lib.root).filePath("restored/deep/light.chapterpkg");
  EXPECT_TRUE(await(lib.backups.restore(lib.backupOf("1.0", "light.chapterpkg"), elsewhere)));
  EXPECT_EQ(bytesOf(elsewhere), "first");
  // A missing backup is reported by the return value and a log line, not by an exception.
  EXPECT_FALSE(await(lib.backups.restore(lib.backupOf("9.9", "light.chapterpkg"), elsewhere)));
  EXPECT_TRUE(log.has(kit::LogLevel::Error, "[BackupEngine] Restore failed: backup missing at "));
}

TEST_F(ImportInstall, AnUpdateOverBytesTheIndexDoesNotNameIsRefusedAndTouchesNothing) {
  Library lib;
  const QString first = writeChapterPackage(lib.drive + "/v1/light.chapterpkg", "Class 8", "Science", "Light", "1.0");
  ASSERT_EQ(lib.install(lib.planFor(first)).outcome, InstallOutcome::installed);
  const QString target = lib.target("light.chapterpkg");
  // Replaces the installed file behind the index's back, so its digest no longer matches the one
  // stored for version 1.0.
  QFile f(target);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("bytes the index does not know");
  f.close();
  const QString second = writeChapterPackage(lib.drive + "/v2/light.chapterpkg", "Class 8", "Science", "Light", "2.0");
  const QMap<QString, IndexedPackage> indexBefore = lib.index.loadAll();

  // Planning looks at the index and still sees an update from 1.0 to 2.0. The mismatch shows only
  // when the install compares the file on disk with the stored digest.
  EXPECT_EQ(lib.install(lib.planFor(second)).outcome, InstallOutcome::failed);
  EXPECT_EQ(bytesOf(target), "bytes the index does not know");
  EXPECT_EQ(lib.index.loadAll(), indexBefore);
  // No backup folder at all means that the refusal comes before the backup step, so unknown bytes
  // are not filed under a version they do not belong to.
  EXPECT_FALSE(QFileInfo::exists(QDir(lib.root).filePath("_backups")));
  EXPECT_EQ(lib.logged().last().error, "The file at " + target +
                                           " is not the version the index names for Class 8|Science|Light; "
                                           "nothing was changed.");
}

TEST_F(ImportInstall, APackageChangedOnTheDriveAfterItsCheckIsNotInstalled) {
  Library lib;
  const QString package = writeChapterPackage(lib.drive + "/light.chapterpkg", "Class 8", "Science", "Light", "1.0");
  // The plan now carries the digest of the package as it was checked. Planning again after the
  // change below would verify the changed file and hide the case.
  const PlannedInstall plan = lib.planFor(package);
  QByteArray changed = bytesOf(package);
  // One flipped bit in the middle keeps the size the same, so only the digest can tell the
  // difference.
  changed[changed.size() / 2] = static_cast<char>(changed[changed.size() / 2] ^ 0x01);
  QFile f(package);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(changed);
  f.close();

  EXPECT_EQ(lib.install(plan).outcome, InstallOutcome::failed);
  const QString target = lib.target("light.chapterpkg");
  EXPECT_FALSE(QFileInfo::exists(target));
  // The finished copy failed its digest check, so it has to be removed under its temporary name
  // and must not be renamed into place.
  EXPECT_TRUE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_TRUE(lib.index.loadAll().isEmpty());
  EXPECT_TRUE(lib.journal.loadAll().isEmpty());
  // A source that changed and a copy damaged on the way both show up as a digest that differs from
  // the plan's, so they share one message.
  EXPECT_EQ(lib.logged().last().error, "Copy corrupted mid-transfer; install aborted.");
}

// The digest of a hashed copy is that of the bytes the target received, whatever their size against the
// copier's pieces; a copy that cannot be made leaves nothing at the target.
TEST_F(ImportInstall, AHashedCopyGivesTheDigestOfWhatItWrote) {
  const QString folder = uniqueDir("hashed-copy");
  FileCopier copier;
  // The empty file, a single byte, and sizes just below, at and above a multiple of 4 MiB try the
  // edges where a last piece is empty, full or one byte long.
  for (const qint64 size : {qint64{0}, qint64{1}, 4 * kMiB - 1, 4 * kMiB, 4 * kMiB + 1, 9 * kMiB + 7}) {
    SCOPED_TRACE(size);
    QByteArray bytes(size, Qt::Uninitialized);
    // The product alone repeats every 256 bytes, so swapped or repeated pieces could look right.
    // The slow second term breaks the pattern: byte 256 is 0 like byte 0, but byte 4096 is 1.
    for (qint64 i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4093) & 0xFF);
    const QString source = folder + "/source.bin";
    const QString target = folder + "/target.bin";
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // The same target is reused for each size, so the copy also has to replace an existing file
    // completely.
    EXPECT_EQ(await(copier.copyHashed(source, target)), kit::sha256Hex(bytes));
    EXPECT_EQ(bytesOf(target), bytes);
  }
  const QString nowhere = folder + "/copy-of-nothing.bin";
  // A missing source has to throw; an empty digest could be mistaken for a result.
  EXPECT_THROW(await(copier.copyHashed(folder + "/missing.bin", nowhere)), std::runtime_error);
  EXPECT_FALSE(QFileInfo::exists(nowhere));
}

TEST_F(ImportInstall, AnInstallLeftInProgressIsSettledToWhatTheTargetHolds) {
  // Sets up one moment at which an install could have been cut off, and says what settling has to
  // make of the index and the log.
  struct Case {
    const char* what;
    bool hadOld;
    const char* targetHolds;  // "new", "old", "other" or "nothing"
    const char* indexVersion;  // empty: no entry
    const char* result;
    const char* note;
  };
  // The bytes at the target decide, not what the index says. New bytes mean that the install is
  // completed by writing the index, old bytes that the previous entry stays, and an empty target
  // that nothing was installed. Bytes matching neither version cannot be vouched for, so the
  // chapter leaves the index altogether.
  const Case cases[] = {
      {"renamed, index not written", true, "new", "2.0", "updated", "Interrupted install settled: v2.0 is in place."},
      {"killed during the copy", true, "old", "1.0", "failed",
       "Interrupted install settled: the previous version v1.0 was kept."},
      {"a new chapter renamed", false, "new", "2.0", "installed", "Interrupted install settled: v2.0 is in place."},
      {"a new chapter killed during the copy", false, "nothing", "", "failed",
       "Interrupted install settled: nothing was installed."},
      {"other bytes at the target", true, "other", "", "failed",
       "Interrupted install settled: neither version is in place; the chapter was taken out of the index."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Library lib;
    const QString oldPackage = writeChapterPackage(lib.drive + "/v1/light.chapterpkg", "Class 8", "Science", "Light", "1.0");
    const QString newPackage = writeChapterPackage(lib.drive + "/v2/light.chapterpkg", "Class 8", "Science", "Light", "2.0");
    const QString target = lib.target("light.chapterpkg");
    // A real install, so the file, its digest and the index entry for version 1.0 agree with each
    // other before the interruption is staged.
    if (c.hadOld) ASSERT_EQ(lib.install(lib.planFor(oldPackage)).outcome, InstallOutcome::installed);
    const QMap<QString, IndexedPackage> before = lib.index.loadAll();
    const PackageVerification v = lib.verify(newPackage);
    // The entry the index would have received had the install finished. Its digest is what
    // settling compares with the bytes at the target.
    const IndexedPackage incoming{"Class 8|Science|Light", "Class 8", "Science", "Light", "2.0", v.sha256, target,
                                  QFileInfo(newPackage).size(), "2026-01-01T10:00:00.000"};
    const QString temporary = QFileInfo(target).absolutePath() + "/.light.chapterpkg.installing";
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Opens the record just as an install does and then never closes it, which is how a killed
    // process leaves things. The previous entry is empty for a new chapter, so that settling can
    // tell an update from a first install.
    lib.journal.open({target, temporary, incoming,
                      c.hadOld ? std::optional<IndexedPackage>(before.value("Class 8|Science|Light")) : std::nullopt,
                      "school_001", kDevice});
    // Cleared first because QFile::copy refuses to overwrite an existing file. In the "nothing"
    // case the target simply stays absent.
    QFile::remove(target);
    const QString holds = QString::fromUtf8(c.targetHolds);
    if (holds == "new") QFile::copy(newPackage, target);
    if (holds == "old") QFile::copy(oldPackage, target);
    if (holds == "other") {
      QFile other(target);
      ASSERT_TRUE(other.open(QIODevice::WriteOnly));
      other.write("other bytes");
    }
    if (holds != "new") QFile::copy(newPackage, temporary);  // a copy that never reached the rename

    // Returns the number of records settled.
    EXPECT_EQ(await(lib.journal.settle()), 1);
    const QMap<QString, IndexedPackage> index = lib.index.loadAll();
    // A chapter without an entry gives a default one with an empty version, the same as an entry
    // whose version is empty. The next check tells the two apart.
    EXPECT_EQ(index.value("Class 8|Science|Light").version, QString::fromUtf8(c.indexVersion));
    EXPECT_EQ(index.contains("Class 8|Science|Light"), *c.indexVersion != '\0');
    EXPECT_FALSE(QFileInfo::exists(temporary));
    EXPECT_TRUE(lib.journal.loadAll().isEmpty());
    const DeploymentLogEntry last = lib.logged().last();
    EXPECT_EQ(last.result, c.result);
    // The note goes into the error field even when the result is "updated" or "installed", so a
    // filled error field alone does not mean that an install failed.
    EXPECT_EQ(last.error, c.note);
    EXPECT_EQ(last.deviceLabel, kDevice);
    // Settling again finds nothing, so running it repeatedly adds no further log entries.
    EXPECT_EQ(await(lib.journal.settle()), 0);
  }
}

TEST_F(ImportInstall, InstallersAndBackupEnginesAreOnePerLibraryRoot) {
  kit::ProviderContainer container;
  // The provider is keyed by library root: the same root gives the same object, and another root
  // gives another, each with backups below its own folder.
  PackageInstallerService& a = container.read(packageInstallerServiceProvider, QStringLiteral("/lib/a"));
  EXPECT_EQ(&a, &container.read(packageInstallerServiceProvider, QStringLiteral("/lib/a")));
  EXPECT_NE(&a, &container.read(packageInstallerServiceProvider, QStringLiteral("/lib/b")));
  EXPECT_EQ(container.read(backupEngineServiceProvider, QStringLiteral("/lib/b")).libraryRoot(), "/lib/b");
}

// Gives no serial for any drive, so in the test below a drive can be recognised by its label and
// size alone.
QCoro::Task<QString> noSerial(QString) {
  co_return QString();
}

TEST_F(ImportInstall, ImportingADriveReportsItsPlansAndRemembersIt) {
  Library lib;
  writeChapterPackage(lib.drive + "/a/new.chapterpkg", "Class 8", "Science", "Light", "1.0");
  // Two folders deep, which shows that the scan looks into subfolders and not just at the root of
  // the drive.
  writeChapterPackage(lib.drive + "/b/c/other.chapterpkg", "Class 8", "Maths", "Fractions", "2.0");
  lumora::test::ChapterPackageBuilder broken;
  // A format the verifier does not accept: the package is still found and planned, but as
  // corrupted.
  broken.setJson("manifest.json", lumora::test::ChapterPackageBuilder::Json{{"format", "v0"}});
  broken.write(lib.drive + "/bad.chapterpkg");
  // An empty drive without a label, listed second, to show that a drive with no packages still
  // gets its own report.
  const QString otherDrive = uniqueDir("drive");

  DriveListing runner;
  runner.drives = {{lib.drive, "CONTENT"}, {otherDrive, ""}};
  UsbDetectorService detector(runner);
  DeviceManagerService devices(noSerial);
  PackageScannerService scanner;
  AutoImportService importer(detector, devices, scanner, lib.verifier, lib.planner, lib.journal);

  LogCapture log(AppLogger::instance());
  const QList<AutoImportReport> reports = await(importer.scanAllDrives());
  ASSERT_EQ(reports.size(), 2);
  const AutoImportReport& first = reports[0];
  EXPECT_EQ(first.drive.label, "CONTENT");
  // The scan also remembers the drive, but whether it is new is settled before that. Remembering
  // first would make every drive look familiar.
  EXPECT_TRUE(first.isNewDevice);
  ASSERT_EQ(first.plans.size(), 3);
  EXPECT_EQ(first.summary.newCount, 2);
  EXPECT_EQ(first.summary.corruptedCount, 1);
  // The corrupted package is in the plans but does not count as installable.
  EXPECT_EQ(first.summary.installable(), 2);
  EXPECT_TRUE(reports[1].plans.isEmpty());
  // Taken from the report and not from lib.drive, because the detector gives the path in its own
  // form, for example with a closing slash.
  const QString root = first.drive.rootPath;
  EXPECT_TRUE(log.has(kit::LogLevel::Info, "[AutoImportService] Scanning drive " + root + " (\"CONTENT\") — new device"));
  EXPECT_TRUE(log.has(kit::LogLevel::Info, "[AutoImportService] Scan of " + root +
                                               " complete: 3 package(s) — new 2, updates 0, same 0, corrupted 1, older 0"));

  // Installed, the same drive now plans nothing new, and it is known.
  await(lib.installer.installAll(first.plans, kDevice, lib.root, ""));
  // The index now holds both chapters with the same versions and digests, so they are planned as
  // the same. The drive is known because the first scan stored it; installing plays no part in
  // that.
  const AutoImportReport again = await(importer.scanDrive(first.drive));
  EXPECT_FALSE(again.isNewDevice);
  EXPECT_EQ(again.summary.sameCount, 2);
  EXPECT_EQ(again.summary.newCount, 0);
  EXPECT_TRUE(log.has(kit::LogLevel::Info, "[AutoImportService] Scanning drive " + root + " (\"CONTENT\") — previously seen"));
}

}  // namespace
