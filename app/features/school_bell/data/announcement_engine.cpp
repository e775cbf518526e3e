/*
 * Spawns a tick at once and then by timer, each inside a guard that logs an exception, so a failed
 * tick does not stop later ones. A tick walks the day's plan in order and waits for each
 * announcement before the next. The provider at the end builds the engine over the live timetable
 * and starts it.
 */
#include "features/school_bell/data/announcement_engine.h"

#include "core/logging/app_logger.h"
#include "features/timetable/data/timetable_notifier.h"
#include "kit/async.h"

#include <exception>
#include <memory>
#include <utility>

namespace {

const QString kEngineTag = QStringLiteral("AnnouncementEngine");

}  // namespace

AnnouncementEngine::AnnouncementEngine(SchoolAnnouncementService& service, PeriodsSource periods)
    : m_service(service), m_periods(std::move(periods)) {}

void AnnouncementEngine::start() {
  m_tasks.spawn(_guardedTick(), kEngineTag);
  m_timer = kit::Clock::instance().periodic(kTickInterval, [this] { m_tasks.spawn(_guardedTick(), kEngineTag); });
}

QCoro::Task<> AnnouncementEngine::_guardedTick() {
  const kit::Alive alive = m_tasks.alive();
  try {
    co_await tick();
  } catch (const std::exception& e) {
    if (alive) AppLogger::warning(QStringLiteral("Bell tick ended early: ") + QString::fromUtf8(e.what()), kEngineTag);
  }
}

QCoro::Task<> AnnouncementEngine::tick() {
  if (!m_service.enabled()) co_return;
  const kit::Alive alive = m_tasks.alive();
  // Taken before the first wait, because the engine or the service may be gone when the coroutine
  // resumes.
  const kit::Alive announcer = m_service.alive();
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  const QDate today = now.toQDate();
  // m_recordsDay starts out null, so the first tick also clears records left from other days.
  if (m_recordsDay != today) {
    m_service.forgetFiredExcept(today);
    m_recordsDay = today;
  }
  const QList<AnnouncementEvent> plan = m_service.planForDay(today, m_periods(now));
  for (const AnnouncementEvent& event : plan) {
    const std::chrono::microseconds late = now - event.at;
    // An event at 10:00:00 is still announced at 10:02:00 but skipped at 10:02:01; future events
    // give a negative value.
    if (late < std::chrono::microseconds::zero() || late > kLateLimit) continue;
    if (m_service.alreadyFired(today, event.id)) continue;
    // Recorded before the wait, so a failed announcement is not tried again.
    m_service.markFired(today, event.id);
    co_await m_service.announce(event.text, event.withBell);
    if (!alive || !announcer) co_return;
  }
}

const kit::Provider<AnnouncementEngine> announcementEngineProvider{
    QStringLiteral("announcementEngineProvider"), [](kit::Ref& ref) {
      SchoolAnnouncementService& service = ref.read(schoolAnnouncementServiceProvider);
      kit::ProviderContainer& container = ref.container();
      auto engine = std::make_shared<AnnouncementEngine>(service, [&container](const kit::LocalDateTime& now) {
        // Read, not watched: a timetable edited during the day reaches the next tick's plan.
        return container.read(timetableProvider).state().periodsForDay(now);
      });
      engine->start();
      return engine;
    }};
