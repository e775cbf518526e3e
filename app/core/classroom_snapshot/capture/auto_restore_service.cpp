/*
 * Logs how long the search for a resumable snapshot took, and puts a reopened chapter back to its
 * saved speed and playing state. The restoring part is a coroutine that waits for a running
 * package load to end, checks the runtime, then sends the speed and last the play command. The
 * service, the link and its control may each go away while it is suspended, so they are checked
 * again after a wait before they are used.
 */
#include "core/classroom_snapshot/capture/auto_restore_service.h"

#include "core/classroom_snapshot/runtime/chapter_runtime_link.h"
#include "core/logging/app_logger.h"
#include "kit/async.h"
#include "kit/clock.h"

#include <QPointer>

#include <exception>
#include <stdexcept>

namespace {

const QString kAutoRestoreTag = QStringLiteral("AutoRestoreService");

// Completes once the runtime holds no load under way, or after `limit`, or when the link goes.
QCoro::Task<> untilChapterLoadEnds(QPointer<ChapterRuntimeLink> link, std::chrono::milliseconds limit) {
  if (!link || !link->state().loading) co_return;
  // Shared by the three callbacks below; whichever comes first ends the wait. Its end therefore
  // does not prove that the load finished, and the caller has to look at the state again.
  kit::Future<kit::Unit> settled;
  const QMetaObject::Connection watch =
      QObject::connect(link.data(), &kit::NotifierBase::changed, link.data(), [link, settled]() mutable {
        if (link && !link->state().loading) settled.complete(kit::Unit{});
      });
  // Without this, a link destroyed in mid-load would leave the caller waiting for the full limit,
  // as no further change would be reported.
  const QMetaObject::Connection gone =
      QObject::connect(link.data(), &QObject::destroyed, [settled]() mutable { settled.complete(kit::Unit{}); });
  const kit::TimerHandle timeout =
      kit::Clock::instance().singleShot(limit, [settled]() mutable { settled.complete(kit::Unit{}); });
  co_await settled;
  QObject::disconnect(watch);
  QObject::disconnect(gone);
}

}  // namespace

QCoro::Task<std::optional<ClassroomSnapshot>> AutoRestoreService::detectResumable() {
  const qint64 startedUs = kit::Clock::instance().nowMicros();
  std::optional<ClassroomSnapshot> found = co_await m_recovery.recoverLatest();
  const qint64 tookMs = (kit::Clock::instance().nowMicros() - startedUs) / 1000;
  AppLogger::info(QStringLiteral("detectResumable: %1 in %2ms")
                      .arg(found ? found->sessionId : QStringLiteral("none found"))
                      .arg(tookMs),
                  kAutoRestoreTag);
  co_return found;
}

QCoro::Task<> AutoRestoreService::applyPlaybackSettings(kit::ProviderContainer& container, ClassroomSnapshot snapshot) {
  const kit::Alive alive = m_tasks.alive();
  try {
    const bool setsSpeed = snapshot.voice.speed != 1.0;
    // Both fields must agree: a status of "playing" with isPaused set does not start playback.
    const bool plays = !snapshot.voice.isPaused && snapshot.voice.playbackStatus == QLatin1String("playing");
    if (!setsSpeed && !plays) co_return;
    // Held weakly, because the link may be destroyed during the waits below.
    QPointer<ChapterRuntimeLink> link(&container.read(chapterRuntimeLinkProvider));
    co_await untilChapterLoadEnds(link, kLoadWait);
    if (!alive) co_return;
    if (!link || !link->control()) throw std::runtime_error("no chapter runtime is running");
    // Reached when the wait ran into kLoadWait. Like the other throws here, it goes no further
    // than the catch below, which logs it.
    if (link->state().loading) throw std::runtime_error("the chapter is still loading");
    if (!link->state().package) throw std::runtime_error("no chapter package is loaded");
    if (setsSpeed) {
      // Speed goes before play, so that playback does not begin at normal speed.
      co_await link->control()->setSpeed(snapshot.voice.speed);
      if (!alive) co_return;
      if (!link || !link->control()) throw std::runtime_error("the chapter runtime went away");
    }
    if (plays) co_await link->control()->play();
  } catch (...) {
    AppLogger::error(QStringLiteral("applyPlaybackSettings failed — chapter still loaded, just not auto-playing"),
                     kAutoRestoreTag, kit::describeException(std::current_exception()));
  }
}

// The snapshot is moved into the coroutine, so the caller's copy may go at once; the container is
// held by reference and must outlive the run.
void AutoRestoreService::startApplyingPlaybackSettings(kit::ProviderContainer& container, ClassroomSnapshot snapshot) {
  m_tasks.spawn(applyPlaybackSettings(container, std::move(snapshot)), kAutoRestoreTag);
}
