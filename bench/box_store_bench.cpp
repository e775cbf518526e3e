// Box store hot paths. Budgets (Release, local SSD):
//   get of a hot key            < 1 us      (every screen reads settings synchronously while it builds)
//   put of a small value        < 20 ms     (one durable commit: bounded by the disk's flush)
//   putAll of 100 entries       < 30 ms     (one commit, so about one put)
//   open of a box of 10k keys   < 100 ms    (start-up waits for the boxes before the first screen)
#include "kit/box_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString folder() {
  static QTemporaryDir dir;
  return dir.path();
}

kit::Box& benchBox(kit::BoxStore& store, const QString& name) {
  store.init(folder());
  kit::Box& box = store.openBox(name);
  box.clear();
  return box;
}

QVariantMap smallRecord(int i) {
  return {{QStringLiteral("id"), i},
          {QStringLiteral("name"), QStringLiteral("कक्षा %1").arg(i)},
          {QStringLiteral("score"), i / 3.0}};
}

void BM_GetHotKey(benchmark::State& state) {
  kit::BoxStore store;
  kit::Box& box = benchBox(store, QStringLiteral("settings"));
  for (int i = 0; i < 200; ++i) box.put(QStringLiteral("key_%1").arg(i), i);
  box.put(QStringLiteral("app_locale"), QStringLiteral("hi"));
  const QString key = QStringLiteral("app_locale");
  for (auto _ : state) {
    QVariant v = box.get(key);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_GetHotKey);

void BM_PutSmallValue(benchmark::State& state) {
  kit::BoxStore store;
  kit::Box& box = benchBox(store, QStringLiteral("settings"));
  qint64 i = 0;
  for (auto _ : state) box.put(QStringLiteral("watch_sec_total"), ++i);
}
BENCHMARK(BM_PutSmallValue)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PutAll100(benchmark::State& state) {
  kit::BoxStore store;
  kit::Box& box = benchBox(store, QStringLiteral("offline_queue"));
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QVariantMap entries;
    for (int i = 0; i < 100; ++i)
      entries.insert(QStringLiteral("entry_%1_%2").arg(round).arg(i), smallRecord(i));
    ++round;
    state.ResumeTiming();
    box.putAll(entries);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_PutAll100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenBox10k(benchmark::State& state) {
  kit::BoxStore store;
  {
    kit::Box& box = benchBox(store, QStringLiteral("ai_content"));
    QVariantMap entries;
    for (int i = 0; i < 10000; ++i) entries.insert(QStringLiteral("content_%1").arg(i), smallRecord(i));
    box.putAll(entries);
  }
  for (auto _ : state) {
    state.PauseTiming();
    store.init(folder());  // closes the box, so that the next open reads the file
    state.ResumeTiming();
    benchmark::DoNotOptimize(store.openBox(QStringLiteral("ai_content")).size());
  }
}
BENCHMARK(BM_OpenBox10k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
