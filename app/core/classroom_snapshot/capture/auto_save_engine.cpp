/*
 * Turns changes of three notifiers and the ticks of a periodic timer into snapshot saves for one
 * session. Both routes meet in _saveNow, which starts a cycle only when a session is set and no
 * other cycle runs. The cycle captures, stores, logs trouble and then clears m_saving. m_sessionId
 * acts as the switch: start sets it, stop clears it, and a cycle under way at stop is not
 * cancelled by it.
 */
#include "core/classroom_snapshot/capture/auto_save_engine.h"

#include "core/classroom_snapshot/capture/snapshot_engine.h"
#include "core/classroom_snapshot/registries/current_chapter_registry_notifier.h"
#include "core/classroom_snapshot/registries/live_widget_registry_notifier.h"
#include "core/classroom_snapshot/runtime/chapter_runtime_link.h"
#include "core/classroom_snapshot/services/snapshot_storage_service.h"
#include "core/logging/app_logger.h"
#include "kit/async.h"

#include <exception>

namespace {

const QString kAutoSaveTag = QStringLiteral("AutoSaveEngine");

}  // namespace

AutoSaveEngine::AutoSaveEngine(kit::ProviderContainer& container) : m_container(container) {
  const auto schedule = [this] { _scheduleSave(); };
  kit::subscribe(this, &container.read(chapterRuntimeLinkProvider), schedule);
  kit::subscribe(this, &container.read(currentChapterRegistryProvider), schedule);
  kit::subscribe(this, &container.read(liveWidgetRegistryProvider), schedule);
}

AutoSaveEngine::~AutoSaveEngine() {
  stop();
}

void AutoSaveEngine::start(const QString& sessionId) {
  // A change timer already pending is left alone; when it fires, _saveNow reads the id held by
  // then, so it saves the new session.
  m_sessionId = sessionId;
  m_periodic.cancel();
  m_periodic = kit::Clock::instance().periodic(kPeriod, [this] { _saveNow(); });
  AppLogger::info(QStringLiteral("Auto-save started for session ") + sessionId, kAutoSaveTag);
}

void AutoSaveEngine::stop() {
  m_periodic.cancel();
  m_change.cancel();
  m_sessionId.reset();
}

void AutoSaveEngine::_scheduleSave() {
  if (!m_sessionId) return;
  // The playback position moves all the time: while changes come faster than this, only the period saves.
  m_change.cancel();
  // Each change pushes the save back: changes at 0, 200 and 400 ms lead to one save at 700 ms.
  m_change = kit::Clock::instance().singleShot(kDebounce, [this] { _saveNow(); });
}

void AutoSaveEngine::_saveNow() {
  // A request during a running save is dropped, not queued; a later change or the next period
  // picks up the newer state.
  if (!m_sessionId || m_saving) return;
  // Set before the coroutine is created: a QCoro task starts running at once and may finish,
  // clearing the flag, before spawn is even called.
  m_saving = true;
  m_tasks.spawn(_saveCycle(*m_sessionId), kAutoSaveTag);
}

// The id is taken by value, since stop or start may change m_sessionId while the save is
// suspended.
QCoro::Task<> AutoSaveEngine::_saveCycle(QString sessionId) {
  const kit::Alive alive = m_tasks.alive();
  try {
    std::optional<ClassroomSnapshot> snapshot = m_container.read(snapshotEngineProvider).capture(m_container, sessionId);
    if (snapshot) {
      kit::Clock& clock = kit::Clock::instance();
      const qint64 startedUs = clock.nowMicros();
      const bool saved = co_await m_container.read(snapshotStorageServiceProvider).save(std::move(*snapshot));
      // The engine may be gone after the wait, so nothing of it, m_saving included, may be touched
      // before this check.
      if (!alive) co_return;
      const qint64 tookMs = (clock.nowMicros() - startedUs) / 1000;
      // Whole milliseconds are compared, so 100.9 ms counts as 100 and is not reported.
      if (tookMs > kSaveBudget.count())
        AppLogger::warning(QStringLiteral("Snapshot save took %1ms (budget: 100ms)").arg(tookMs), kAutoSaveTag);
      if (!saved)
        AppLogger::error(QStringLiteral("Snapshot save reported failure for session ") + sessionId, kAutoSaveTag);
    }
  } catch (...) {
    if (!alive) co_return;
    AppLogger::error(QStringLiteral("Auto-save cycle crashed"), kAutoSaveTag,
                     kit::describeException(std::current_exception()));
  }
  // Reached after a save, a failed save, an empty capture and an exception alike. A path that
  // skipped it with the engine still alive would block later saves.
  m_saving = false;
}

const kit::Provider<AutoSaveEngine> autoSaveEngineProvider{
    QStringLiteral("autoSaveEngineProvider"), [](kit::Ref& ref) {
      ref.read(chapterRuntimeLinkProvider);
      ref.read(currentChapterRegistryProvider);
      ref.read(liveWidgetRegistryProvider);
      auto engine = std::make_shared<AutoSaveEngine>(ref.container());
      // Captures a raw pointer so that the callback does not itself keep the engine alive.
      ref.onDispose([raw = engine.get()] { raw->stop(); });
      return engine;
    }};
