// Verifying a 200 MiB package of stored entries from a drive (Release, warm file-system cache). Budget:
// under 2 s per verification, resident memory growing less than 32 MiB ("rss_growth_mib").
// Beside it, the whole road of that package into an empty library (the drive's check, the plan, the
// copy and its confirmation) against `cp` and `sha256sum` of the copy in the same run (goal: within
// 1.25 times).
#include "core/content_distribution/backup_engine_service.h"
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
  bench::SideBySide road;     // the drive's check, the plan and the install, against cp + sha256sum
  bench::SideBySide install;  // the install alone (the copy and its confirmation), against the same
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
    const double toolMs = bench::millisecondsOf([&] {
      bench::runTool(QStringLiteral("cp"), {package.path, copy});
      bench::runTool(QStringLiteral("sha256sum"), {copy});
    });
    road.add(verifyMs + installMs, toolMs);
    install.add(installMs, toolMs);
    state.SetIterationTime((verifyMs + installMs) / 1000);
  }
  library.empty();
  QFile::remove(copy);
  road.report(state, "cp_sha256sum");
  const bench::SideBySide::Counters installOnly = install.counters();
  state.counters["install_median_ms"] = installOnly.oursMedian;
  state.counters["install_ratio_min"] = installOnly.ratioMin;
  state.counters["install_ratio_median"] = installOnly.ratioMedian;
}
BENCHMARK(BM_InstallBesideCopyAndChecksum)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
