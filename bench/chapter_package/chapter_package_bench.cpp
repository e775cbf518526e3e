// Loading a 300-sentence chapter package of about 30 MB (Release, warm file-system cache). Budgets:
// a first load (hash, extraction, verification, parsing) within 2x of `unzip` plus `sha256sum` on the
// same file ("ratio_to_unzip_sha256sum" < 2); a load from the cache folder (hash, verification, parsing)
// within 1.5x of `sha256sum` over the folder's files ("ratio_to_sha256sum" < 1.5); an answer from memory
// under 1 ms.
#include "core/chapter_package/loader/chapter_package_loader.h"
#include "kit/box_store.h"
#include "kit/paths.h"

#include "support/chapter_package_builder.h"
#include "support/test_util.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

// QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both are
// static. The object is made at the first call and never deleted.
QCoreApplication* benchApplication() {
  static int argc = 1;
  static char name[] = "bench_chapter_package";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return app;
}

// The package, the settings box and the loader; made once.
struct ChapterDrive {
  QTemporaryDir dir;
  QString package;
  qint64 bytes = 0;
  ChapterPackageLoader loader;
  int touches = 0;

  ChapterDrive() {
    benchApplication();
    qputenv("LUMORA_HOME", dir.filePath(QStringLiteral("home")).toUtf8());
    kit::BoxStore::instance().init(dir.filePath(QStringLiteral("boxes")));
    kit::BoxStore::instance().openBox(QStringLiteral("settings"));
    // 300 sentences of 100 KiB audio make 30,720,000 bytes, about 29.3 in the unit of package_mb,
    // before the package's other entries.
    lumora::test::ChapterPackageBuilder builder(
        {.sentences = 300, .wordsPerSentence = 12, .audioBytes = 100 * 1024});
    builder.storeEntries = true;  // Opus does not compress
    package = builder.write(dir.filePath(QStringLiteral("chapter.chapterpkg")));
    bytes = QFileInfo(package).size();
  }

  // A new modification time: memory no longer answers, the folder still does.
  void touch() {
    QFile file(package);
    // ReadWrite does not truncate, so the content and its hash stay as they were. The growing
    // offset gives every call a later time than the one before, even when two calls fall within
    // the same second.
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(QDateTime::currentDateTime().addSecs(++touches), QFileDevice::FileModificationTime)) {
      throw std::runtime_error("cannot touch the package");
    }
  }
  QString cacheRoot() const { return kit::dataPath(QStringLiteral("chapterpkg_cache")); }

  // Blocks until the loader's task ends. A failed load throws, so it can't pass for a quick one in
  // the timings.
  PackageLoadResult load() {
    PackageLoadResult result = lumora::test::await(loader.load(package));
    if (!result.ok()) throw std::runtime_error(result.error.toStdString());
    return result;
  }
};

// One drive serves all three benchmarks, so the loader's memory and the cache folder carry over
// from one to the next. Each benchmark therefore sets the state it needs before it measures.
ChapterDrive& drive() {
  static ChapterDrive d;
  return d;
}

// The time includes starting the process. A tool that runs past 120 seconds or exits with a code
// other than 0 throws.
double secondsOf(const QString& program, const QStringList& args) {
  QElapsedTimer t;
  t.start();
  QProcess p;
  p.setStandardOutputFile(QProcess::nullDevice());
  p.start(program, args);
  if (!p.waitForFinished(120'000) || p.exitCode() != 0) throw std::runtime_error("reference tool failed");
  return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// `unzip` plus `sha256sum` on the package file.
double unzipAndHashSeconds(const QString& package, const QString& into) {
  // Clears what an earlier run left. Neither removal counts, since secondsOf times only the tools.
  QDir(into).removeRecursively();
  const double s = secondsOf(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), package,
                                                       QStringLiteral("-d"), into}) +
                   secondsOf(QStringLiteral("sha256sum"), {package});
  QDir(into).removeRecursively();
  return s;
}

// The files are listed before the clock starts and go to a single process, so its start-up is paid
// once.
double hashFolderSeconds(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  return secondsOf(QStringLiteral("sha256sum"), files);
}

// Seconds of one load.
double timedLoad(ChapterDrive& d) {
  QElapsedTimer t;
  t.start();
  benchmark::DoNotOptimize(d.load());
  return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

void BM_FirstLoad(benchmark::State& state) {
  ChapterDrive& d = drive();
  double reference = 0;
  double loads = 0;
  for (auto _ : state) {
    d.touch();
    // Both steps are needed: touch() rules out memory, and removing the folder forces the
    // extraction.
    QDir(d.cacheRoot()).removeRecursively();
    reference += unzipAndHashSeconds(d.package, d.dir.filePath(QStringLiteral("unzipped")));
    const double s = timedLoad(d);
    loads += s;
    // Only the load counts as the iteration's time; the reference tools run outside it.
    state.SetIterationTime(s);
  }
  state.counters["unzip_sha256sum_ms"] = reference * 1000 / static_cast<double>(state.iterations());
  // Both sums cover the same iterations, so their quotient equals the ratio of the means.
  state.counters["ratio_to_unzip_sha256sum"] = loads / reference;
  state.counters["package_mb"] = static_cast<double>(d.bytes) / (1 << 20);
}

void BM_LoadFromFolder(benchmark::State& state) {
  ChapterDrive& d = drive();
  d.touch();
  // This untimed load fills the folder and tells where it is.
  const QString folder = d.load().package->rootDir();
  double reference = 0;
  double loads = 0;
  for (auto _ : state) {
    d.touch();
    reference += hashFolderSeconds(folder);
    const double s = timedLoad(d);
    loads += s;
    state.SetIterationTime(s);
  }
  state.counters["sha256sum_ms"] = reference * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio_to_sha256sum"] = loads / reference;
}

void BM_MemoryHit(benchmark::State& state) {
  ChapterDrive& d = drive();
  // One load after the touch fills memory; the loop never touches the file again.
  d.touch();
  d.load();
  for (auto _ : state) benchmark::DoNotOptimize(d.load());
}

// SetIterationTime takes effect through UseManualTime. The fixed count also bounds the tool runs,
// one reference per iteration.
BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();
BENCHMARK(BM_LoadFromFolder)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();
BENCHMARK(BM_MemoryHit)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
