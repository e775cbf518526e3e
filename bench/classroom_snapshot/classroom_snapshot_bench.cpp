// Saving a classroom snapshot at its largest: a whiteboard of 500 strokes (the most a whiteboard hands
// on) of 100 points each, so about 1.5 MB of canonical text. A save is the checksum over the record's
// canonical text, the stored text and three durable writes of it (previous slot, current slot, the
// session's key). Budget (Release, local SSD): < 100 ms per save, since the auto-save runs it every
// 2 seconds on the UI thread. The read back (parse, rebuild, checksum) is measured beside it.
// Where a save's processor time goes (Release, a busy 8-core machine), about 50 ms in all: building the
// JSON 8 ms, its compact text 8 ms (6 of them the 100,000 reals), SHA-256 1 ms, the text as a QString 8 ms,
// the box's JSON strings of the two distinct texts 8 ms, the SQLite transaction 16 ms. When the record
// changes between saves (BM_SaveChangingSnapshot), SQLite writes every page of the three values and the
// checkpoint copies them into the file: about twice the processor time, and the waits for the disk.
#include "classroom_snapshot/largest_whiteboard.h"
#include "core/classroom_snapshot/models/classroom_snapshot.h"
#include "core/classroom_snapshot/services/snapshot_storage_service.h"
#include "kit/box_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

QCoreApplication* snapshotBenchApp() {
  static int argc = 1;
  static char name[] = "bench_classroom_snapshot";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return app;
}

kit::Box& freshSettings() {
  static QTemporaryDir dir;
  snapshotBenchApp();
  kit::BoxStore::instance().init(dir.path());
  kit::Box& box = kit::BoxStore::instance().openBox(QStringLiteral("settings"));
  box.clear();
  return box;
}

ClassroomSnapshot largestSnapshot() {
  ClassroomSnapshot s;
  s.sessionId = QStringLiteral("t1_1765870000000");
  s.schoolId = QStringLiteral("school_001");
  s.schoolName = QStringLiteral("राजकीय उच्च माध्यमिक विद्यालय");
  s.teacherId = QStringLiteral("t1");
  s.teacherName = QStringLiteral("रवि कुमार");
  s.className = QStringLiteral("Class 8");
  s.subject = QStringLiteral("Science");
  s.chapter = QStringLiteral("Light");
  s.pkgPath = QStringLiteral("C:/Users/teacher/Documents/TESSARO_CONTENT/Class 8/Science/light.chapterpkg");
  s.pdfPath = QStringLiteral("C:/Users/teacher/Documents/TESSARO_CONTENT/Class 8/Science/light.pdf");
  s.packageId = QString(64, u'c');
  s.voice = {.sentenceIndex = 41, .positionInClipMs = 2210, .speed = 1.25, .playbackStatus = "playing"};
  s.whiteboard = largestWhiteboard();
  s.attendance = AttendanceSnapshotSummary{.className = "Class 8", .presentCount = 31, .totalMarked = 34};
  s.savedAtIso = QStringLiteral("2026-12-16T10:42:05.120");
  return s;
}

bool saveNow(SnapshotStorageService& storage, const ClassroomSnapshot& s) {
  std::optional<bool> done;
  auto waiter = [](QCoro::Task<bool> t, std::optional<bool>* out) -> QCoro::Task<> {
    out->emplace(co_await std::move(t));
  }(storage.save(s), &done);
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  return *done;
}

void BM_SaveLargestSnapshot(benchmark::State& state) {
  kit::Box& box = freshSettings();
  SnapshotStorageService storage;
  const ClassroomSnapshot snapshot = largestSnapshot();
  for (auto _ : state) {
    if (!saveNow(storage, snapshot)) state.SkipWithError("save failed");
  }
  state.counters["stored_MB"] =
      static_cast<double>(box.get(QLatin1String(SnapshotStorageService::kCurrentKey)).toString().toUtf8().size()) /
      1e6;
}
BENCHMARK(BM_SaveLargestSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The auto-save as a class runs: every save differs from the one before (a stroke more or less, a later
// time), so the texts change length and no page of the stored values can be kept as it was.
void BM_SaveChangingSnapshot(benchmark::State& state) {
  freshSettings();
  SnapshotStorageService storage;
  ClassroomSnapshot fuller = largestSnapshot();
  ClassroomSnapshot shorter = fuller;
  shorter.whiteboard->strokes.removeLast();
  shorter.savedAtIso = QStringLiteral("2026-12-16T10:42:07.120");
  bool even = false;
  for (auto _ : state) {
    even = !even;
    if (!saveNow(storage, even ? fuller : shorter)) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveChangingSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ReadAndVerifyLargestSnapshot(benchmark::State& state) {
  freshSettings();
  SnapshotStorageService storage;
  if (!saveNow(storage, largestSnapshot())) state.SkipWithError("save failed");
  const QString key = QLatin1String(SnapshotStorageService::kCurrentKey);
  for (auto _ : state) {
    auto found = storage._readAndVerify(key);
    if (!found) state.SkipWithError("no verified snapshot");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_ReadAndVerifyLargestSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
