// Verifying a 200 MiB package of stored entries from a drive (Release, warm file-system cache). Budget:
// under 2 s per verification, resident memory growing less than 32 MiB ("rss_growth_mib").
// Beside it, the whole road of that package into an empty library (the drive's check, the plan, the
// copy and its confirmation) against `cp` and `sha256sum`, and against `cp` and `openssl dgst -sha256`, of
// the copy in the same run (goal: within 1.25 times of the second, "openssl_ratio_*"); and the install's
// copy step alone, hashed as it is written against copied then read again to hash.
#include "core/content_distribution/backup_engine_service.h"
#include "core/content_distribution/checksum_engine.h"
#include "core/content_distribution/content_index_service.h"
#include "core/content_distribution/content_library_service.h"
#include "core/content_distribution/deployment_log_service.h"
#include "core/content_distribution/file_copier.h"
#include "core/content_distribution/install_journal.h"
#include "core/content_distribution/package_installer_service.h"
#include "core/content_distribution/package_verifier_service.h"
#include "core/content_distribution/sync_planner.h"
#include "core/content_distribution/version_manager.h"
#include "kit/box_store.h"

#include "support/chapter_package_builder.h"
#include "support/resident_memory.h"
#include "support/test_util.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

QCoreApplication* verifierBenchApplication() {
  static int argc = 1;
  static char name[] = "bench_content_distribution";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return app;
}

// 200 clips of 1 MiB, every entry listed in "checksum.json"; made once.
struct DrivePackage {
  QTemporaryDir dir;
  QString path;

  DrivePackage() {
    verifierBenchApplication();
    lumora::test::ChapterPackageBuilder builder({.sentences = 200, .wordsPerSentence = 12, .audioBytes = 1 << 20});
    builder.storeEntries = true;
    path = builder.write(dir.filePath(QStringLiteral("chapter.chapterpkg")));
  }
};

void BM_VerifyPackage(benchmark::State& state) {
  static DrivePackage package;
  PackageVerifierService verifier;
  const qint64 before = lumora::test::residentBytes();
  qint64 peak = before;
  for (auto _ : state) {
    const PackageVerification v = lumora::test::await(verifier.verify(package.path));
    if (!v.ok) throw std::runtime_error(v.error.value_or(QString()).toStdString());
    peak = std::max(peak, lumora::test::residentBytes());
  }
  state.counters["package_mib"] = static_cast<double>(QFileInfo(package.path).size()) / (1 << 20);
  state.counters["rss_growth_mib"] = static_cast<double>(peak - before) / (1 << 20);
}

BENCHMARK(BM_VerifyPackage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A library with the real services over it, its settings in a box store of its own.
struct BenchLibrary {
  QTemporaryDir dir;
  QString root = dir.filePath(QStringLiteral("library"));
  FileCopier copier;
  ContentLibraryService libraryService;
  ContentIndexService index;
  DeploymentLogService log;
  PackageVerifierService verifier;
  VersionManager versions;
  SyncPlanner planner{versions, index};
  BackupEngineService backups{root, copier};
  InstallJournal journal{index, log};
  PackageInstallerService installer{libraryService, backups, index, log, nullptr, copier, journal};

  BenchLibrary() {
    kit::BoxStore::instance().init(dir.filePath(QStringLiteral("boxes")));
    kit::BoxStore::instance().openBox(QStringLiteral("settings"));
  }
  ~BenchLibrary() { kit::BoxStore::instance().closeAll(); }

  // The library as it was before the first install.
  void empty() {
    QDir(root).removeRecursively();
    for (const char* key : {"content_dist_index", "content_dist_deployment_log", InstallJournal::kKey}) {
      kit::BoxStore::instance().box(QStringLiteral("settings")).remove(QString::fromLatin1(key));
    }
  }
};

void BM_InstallBesideCopyAndChecksum(benchmark::State& state) {
  static DrivePackage package;
  BenchLibrary library;
  const QString copy = library.dir.filePath(QStringLiteral("copy.chapterpkg"));
  // The drive's check, the plan and the install ("road"), and the install alone (the copy and its
  // confirmation), each against two yardsticks: cp + sha256sum (coreutils, no SHA instructions) and
  // cp + openssl dgst -sha256 (the hash code the program itself uses).
  bench::SideBySide road, install, roadOpenssl, installOpenssl;
  for (auto _ : state) {
    library.empty();
    PackageVerification v;
    const double verifyMs =
        bench::millisecondsOf([&] { v = lumora::test::await(library.verifier.verify(package.path)); });
    const double installMs = bench::millisecondsOf([&] {
      const PlannedInstall plan = library.planner.plan({v}).first();
      const InstallResult result = lumora::test::await(library.installer.install(
          plan, QStringLiteral("CONTENT (E:\\)"), library.root, QStringLiteral("school_001")));
      if (result.outcome != InstallOutcome::installed) throw std::runtime_error("the package was not installed");
    });
    QFile::remove(copy);
    const double sha256sumMs = bench::millisecondsOf([&] {
      bench::runTool(QStringLiteral("cp"), {package.path, copy});
      bench::runTool(QStringLiteral("sha256sum"), {copy});
    });
    QFile::remove(copy);
    const double opensslMs = bench::millisecondsOf([&] {
      bench::runTool(QStringLiteral("cp"), {package.path, copy});
      bench::runTool(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"), copy});
    });
    road.add(verifyMs + installMs, sha256sumMs);
    install.add(installMs, sha256sumMs);
    roadOpenssl.add(verifyMs + installMs, opensslMs);
    installOpenssl.add(installMs, opensslMs);
    state.SetIterationTime((verifyMs + installMs) / 1000);
  }
  library.empty();
  QFile::remove(copy);
  road.report(state, "cp_sha256sum");
  const auto also = [&state](const char* name, const bench::SideBySide& side, bool withOurs) {
    const bench::SideBySide::Counters c = side.counters();
    if (withOurs) state.counters[std::string(name) + "_median_ms"] = c.oursMedian;
    state.counters[std::string(name) + "_ratio_min"] = c.ratioMin;
    state.counters[std::string(name) + "_ratio_median"] = c.ratioMedian;
  };
  also("install", install, true);
  state.counters["cp_openssl_median_ms"] = roadOpenssl.counters().toolMedian;
  also("openssl", roadOpenssl, false);
  also("install_openssl", installOpenssl, false);
}
BENCHMARK(BM_InstallBesideCopyAndChecksum)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The install's copy step: a copy then a second read to hash it ("copy_then_hash", as installs did) and
// the copy hashed as it is written ("hashed_copy"), in turns, each beside cp + openssl dgst -sha256 of the
// same package in the same turn. Both copies go through the copier's save file (synced before renamed).
void BM_HashedCopyBesideCopyThenHash(benchmark::State& state) {
  static DrivePackage package;
  QTemporaryDir dir;
  const QString ours = dir.filePath(QStringLiteral("ours.chapterpkg"));
  const QString copy = dir.filePath(QStringLiteral("copy.chapterpkg"));
  FileCopier copier;
  bench::SideBySide before, now;
  const auto openssl = [&] {
    QFile::remove(copy);
    return bench::millisecondsOf([&] {
      bench::runTool(QStringLiteral("cp"), {package.path, copy});
      bench::runTool(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"), copy});
    });
  };
  QString digests[2];
  for (auto _ : state) {
    QFile::remove(ours);
    const double twoReadsMs = bench::millisecondsOf([&] {
      lumora::test::await(copier.copy(package.path, ours));
      digests[0] = lumora::test::await(sha256OfFile(ours));
    });
    before.add(twoReadsMs, openssl());
    QFile::remove(ours);
    const double oneReadMs =
        bench::millisecondsOf([&] { digests[1] = lumora::test::await(copier.copyHashed(package.path, ours)); });
    now.add(oneReadMs, openssl());
    if (digests[0] != digests[1]) throw std::runtime_error("the two copies disagree on the digest");
    state.SetIterationTime(oneReadMs / 1000);
  }
  const auto put = [&state](const char* name, const bench::SideBySide& side) {
    const bench::SideBySide::Counters c = side.counters();
    state.counters[std::string(name) + "_median_ms"] = c.oursMedian;
    state.counters[std::string(name) + "_openssl_ratio_min"] = c.ratioMin;
    state.counters[std::string(name) + "_openssl_ratio_median"] = c.ratioMedian;
  };
  put("copy_then_hash", before);
  put("hashed_copy", now);
  state.counters["cp_openssl_median_ms"] = now.counters().toolMedian;
}
BENCHMARK(BM_HashedCopyBesideCopyThenHash)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
