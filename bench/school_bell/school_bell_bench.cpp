// The school bell's own work. Budgets (Release, one core):
//   synthesising all eleven bell styles, mastered and encoded   < 1 s together  (first ring of each
//                                                                               style on a PC)
//   the same, and one face detector input of a 1080p photo, each started right after a qHash that
//   left the vector registers' upper halves dirty (Qt 6.4 on VAES processors): the same time, and
//   "dirty_after" 0 (the numeric work ran with them clean)
//   one engine tick over a 12-period day                        < 1 ms          (every 20 s, all day,
//                                                                               on the UI thread)
#include "core/auth/session/auth_session_notifier.h"
#include "features/school_bell/data/announcement_engine.h"
#include "features/school_bell/data/bell_sound_synth.h"
#include "features/school_bell/data/school_announcement_service.h"
#include "features/face_recognition/domain/face_detection.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/vector_state.h"

#include "bench_support.h"

#include <QHash>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_SynthesiseAllStyles(benchmark::State& state) {
  qint64 bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (BellStyle style : kAllBellStyles) {
      const QByteArray file = BellSoundSynth::wavFileOf(style);
      bytes += file.size();
      benchmark::DoNotOptimize(file.constData());
    }
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SynthesiseAllStyles)->Unit(benchmark::kMillisecond);

// What any QHash<QString> of the app does: a short key hashed under the global seed. Reports whether
// the upper halves were dirty after it.
bool dirtyTheWayTheAppDoes() {
  QHash<QString, int> names;
  names.insert(QStringLiteral("a"), 1);
  benchmark::DoNotOptimize(names.value(QStringLiteral("a")));
  return kit::upperVectorStateDirty();
}

void BM_SynthesiseAllStylesAfterQHash(benchmark::State& state) {
  bool dirtyBefore = false, dirtyAfter = false;
  for (auto _ : state) {
    for (BellStyle style : kAllBellStyles) {
      dirtyBefore = dirtyTheWayTheAppDoes() || dirtyBefore;
      const QByteArray file = BellSoundSynth::wavFileOf(style);
      dirtyAfter = kit::upperVectorStateDirty() || dirtyAfter;
      benchmark::DoNotOptimize(file.constData());
    }
  }
  state.counters["dirty_before"] = dirtyBefore;
  state.counters["dirty_after"] = dirtyAfter;
}
BENCHMARK(BM_SynthesiseAllStylesAfterQHash)->Unit(benchmark::kMillisecond);

void BM_FaceDetectorInputAfterQHash(benchmark::State& state) {
  QImage photo(1920, 1080, QImage::Format_RGB32);
  for (int y = 0; y < photo.height(); ++y)
    for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
  bool dirtyBefore = false, dirtyAfter = false;
  for (auto _ : state) {
    dirtyBefore = dirtyTheWayTheAppDoes() || dirtyBefore;
    benchmark::DoNotOptimize(detectorInput(photo).values.data());
    dirtyAfter = kit::upperVectorStateDirty() || dirtyAfter;
  }
  state.counters["dirty_before"] = dirtyBefore;
  state.counters["dirty_after"] = dirtyAfter;
}
BENCHMARK(BM_FaceDetectorInputAfterQHash)->Unit(benchmark::kMicrosecond);

// Twelve lessons of 35 minutes from 08:00 with an assembly, a short break and a lunch among them.
QList<Period> twelvePeriodDay() {
  QList<Period> day;
  auto add = [&day](const char* subject, int start, int minutes, bool isBreak, bool isAssembly) {
    Period p;
    p.number = static_cast<int>(day.size()) + 1;
    p.subject = QString::fromLatin1(subject);
    p.startHour = start / 60;
    p.startMinute = start % 60;
    p.endHour = (start + minutes) / 60;
    p.endMinute = (start + minutes) % 60;
    p.isBreak = isBreak;
    p.isAssembly = isAssembly;
    day << p;
    return start + minutes;
  };
  int clock = add("Assembly", 8 * 60, 20, false, true);
  for (int i = 0; i < 12; ++i) {
    clock = add("Lesson", clock, 35, false, false);
    if (i == 3) clock = add("Break", clock, 15, true, false);
    if (i == 7) clock = add("Lunch", clock, 40, true, false);
  }
  return day;
}

// A tick at 10 s past a lesson's start whose events were announced already: the whole day is planned,
// every event looked at, and nothing is rung.
void BM_TickOverTwelvePeriodDay(benchmark::State& state) {
  bench::application();
  QTemporaryDir folder;
  kit::BoxStore::instance().init(folder.path());
  kit::Box& settings = kit::BoxStore::instance().openBox(QStringLiteral("settings"));
  settings.put(QStringLiteral("bell_engine_enabled"), true);
  kit::ScopedFakeClock clock;
  const QList<Period> day = twelvePeriodDay();
  const Period& fifth = day[6];  // assembly, four lessons and the break come first
  clock.clock.setNowMicros(
      kit::LocalDateTime(2026, 3, 9, fifth.startHour, fifth.startMinute, 10).toUtcMicros());
  SchoolAnnouncementService service([] { return AppPlugins(); }, [] { return AuthSessionState(); });
  const QList<AnnouncementEvent> plan = service.planForDay(QDate(2026, 3, 9), day);
  // The lesson's start and the break's end at the same moment: both announced already.
  for (const AnnouncementEvent& event : plan) {
    if (event.at <= kit::LocalDateTime::now()) service.markFired(QDate(2026, 3, 9), event.id);
  }
  AnnouncementEngine engine(service, [&day](const kit::LocalDateTime&) { return day; });
  state.counters["events"] = static_cast<double>(plan.size());
  for (auto _ : state) bench::run(engine.tick());
  kit::BoxStore::instance().closeAll();
}
BENCHMARK(BM_TickOverTwelvePeriodDay)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
