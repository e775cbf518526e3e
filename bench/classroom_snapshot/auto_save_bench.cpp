// One auto-save cycle of a class at its largest, as the 2-second tick runs it: the capture of the whole
// classroom (session, chosen school, chapter paths, runtime, a whiteboard of 500 strokes of 100 points,
// the day's attendance) and the save of the record (checksum, stored text, the three durable writes).
// Budget: < 100 ms per cycle (the engine warns above it), since it runs on the UI thread every 2 seconds.
// The record changes between cycles (the voice moves on), as it does while a class is taught. Measured
// (Release, a busy 8-core machine, load 12): about 70 ms of processor time and 105 ms of wall time per
// cycle, most of it the save (see classroom_snapshot_bench).
#include "bench_support.h"
#include "classroom_snapshot/largest_whiteboard.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/classroom_snapshot/capture/auto_save_engine.h"
#include "core/classroom_snapshot/registries/current_chapter_registry_notifier.h"
#include "core/classroom_snapshot/registries/live_widget_registry_notifier.h"
#include "core/classroom_snapshot/runtime/chapter_runtime_link.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/provider.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_AutoSaveCycleWith500Strokes(benchmark::State& state) {
  bench::application();
  QTemporaryDir home;
  qputenv("LUMORA_HOME", home.path().toUtf8());
  kit::BoxStore::instance().init(home.path());
  kit::Box& settings = kit::BoxStore::instance().openBox(QStringLiteral("settings"));
  kit::FakeClock clock;
  kit::Clock::setInstance(&clock);
  {
    // The chosen school is read through the cloud client: a quiet embedded one in the bench's folder.
    cloud::CloudOptions options;
    options.backend = cloud::CloudOptions::Backend::Embedded;
    options.dataFolder = home.filePath(QStringLiteral("cloud"));
    options.printFirstAdminPassword = false;
    options.storagePort = 0;
    kit::ProviderContainer container({cloudAppProvider.overrideWithValue(std::make_shared<cloud::CloudApp>(options))});
    AppUser teacher = demoTeacherProfile();
    teacher.uid = QStringLiteral("t1");
    teacher.name = QStringLiteral("रवि कुमार");
    container.read(authSessionProvider)
        .setState(AuthSessionState{.phase = AuthPhase::authenticated, .user = teacher, .isOfflineSession = true});
    container.read(currentChapterRegistryProvider)
        .set(QStringLiteral("C:/Users/teacher/Documents/TESSARO_CONTENT/Class 8/Science/light.chapterpkg"),
             QStringLiteral("C:/Users/teacher/Documents/TESSARO_CONTENT/Class 8/Science/light.pdf"));
    container.read(liveWidgetRegistryProvider).updateWhiteboard(largestWhiteboard());
    AutoSaveEngine& engine = container.read(autoSaveEngineProvider);
    engine.start(QStringLiteral("t1_Class 8__1765870000000"));
    ChapterRuntimeLink& runtime = container.read(chapterRuntimeLinkProvider);
    int sentence = 0;
    qint64 written = 0;
    for (auto _ : state) {
      state.PauseTiming();
      // Set without waking the engine: the tick below does the one save.
      runtime.blockSignals(true);
      runtime.update([&sentence](ChapterRuntimeReading& r) { r.playback.sentenceIndex = ++sentence; });
      runtime.blockSignals(false);
      state.ResumeTiming();
      clock.advance(AutoSaveEngine::kPeriod);
      benchmark::DoNotOptimize(written = settings.get(QStringLiteral("classroom_snapshot_current")).toString().size());
    }
    state.counters["record_bytes"] = static_cast<double>(written);
    state.counters["budget_ms"] = static_cast<double>(AutoSaveEngine::kSaveBudget.count());
    engine.stop();
    container.dispose();
  }
  kit::Clock::setInstance(nullptr);
  kit::BoxStore::instance().closeAll();
}
BENCHMARK(BM_AutoSaveCycleWith500Strokes)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
