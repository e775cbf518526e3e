// Verifying a 200 MiB package of stored entries from a drive (Release, warm file-system cache). Budget:
// under 2 s per verification, resident memory growing less than 32 MiB ("rss_growth_mib").
#include "core/content_distribution/package_verifier_service.h"

#include "support/chapter_package_builder.h"
#include "support/resident_memory.h"
#include "support/test_util.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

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

}  // namespace

BENCHMARK_MAIN();
