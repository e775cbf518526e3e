/*
 * Drives sync runs from status events, a periodic timer and direct calls, and publishes their
 * progress. Events and ticks pass through _trySync, which checks the setting, the session and the
 * network before _runSync; syncNow goes straight to _runSync. The running flag is shared by all of
 * them and is held from the start of a run until its outcome is published. Work that resumes after
 * an await checks that the listener still exists before it touches a member.
 */
#include "core/sync/connectivity_sync_listener.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/network/network_info.h"
#include "core/sync/firestore_sync_service.h"
#include "core/sync/offline_settings_service.h"
#include "core/sync/sync_queue_service.h"
#include "kit/async.h"

#include <exception>

namespace {
const QString kListenerTag = QStringLiteral("ConnectivitySyncListener");
}

ConnectivitySyncListener::ConnectivitySyncListener(NetworkInfo& network, FirestoreSyncService& sync,
                                                   OfflineSettingsService& settings, SyncQueueService& queue,
                                                   TargetSource target, kit::Clock* clock)
    : m_network(network),
      m_sync(sync),
      m_settings(settings),
      m_queue(queue),
      m_target(std::move(target)),
      m_clock(clock) {}

ConnectivitySyncListener::~ConnectivitySyncListener() {
  dispose();
}

// Cancelling before subscribing again makes a second call harmless: there is still one
// subscription and one timer. Both callbacks only spawn a task, so they return without waiting for
// the run.
void ConnectivitySyncListener::start() {
  m_status.cancel();
  m_status = m_network.onStatusChange().listen(
      [this](const InternetStatus& status) { m_tasks.spawn(_onStatus(status), kListenerTag); });
  m_timer.cancel();
  m_timer = _clock().periodic(kPeriod, [this] { m_tasks.spawn(_trySync(), kListenerTag); });
}

void ConnectivitySyncListener::dispose() {
  m_status.cancel();
  m_timer.cancel();
  // A run already in flight is not stopped by this; the flag makes _publish drop its outcome.
  m_disposed = true;
}

void ConnectivitySyncListener::_publish(SyncProgressState state) {
  if (!m_disposed) m_progress.setState(std::move(state));
}

QCoro::Task<> ConnectivitySyncListener::_onStatus(InternetStatus status) {
  if (status != InternetStatus::connected) co_return;
  // A failure to store the time is only logged, and the sync is tried all the same.
  if (const std::optional<QString> error = m_settings.markOnline())
    AppLogger::warning(QStringLiteral("The time online could not be stored: ") + *error, kListenerTag);
  co_await _trySync();
}

QCoro::Task<> ConnectivitySyncListener::_trySync() {
  if (m_running) co_return;
  if (!m_settings.current().autoSyncEnabled) co_return;
  // Asked anew at each trigger, so a sign-in or a change of school counts from the next run on. A
  // listener built without a source never runs automatically.
  const std::optional<RunTarget> target = m_target ? m_target() : std::nullopt;
  if (!target) co_return;
  const kit::Alive alive = m_tasks.alive();
  const bool connected = co_await m_network.isConnected();
  if (!alive || !connected) co_return;
  co_await _runSync(target->schoolId, target->userId);
}

QCoro::Task<> ConnectivitySyncListener::_runSync(std::optional<QString> schoolId,
                                                 std::optional<QString> userId) {
  // Checked again because _trySync has awaited the network since its own check, and another run
  // may have started meanwhile. Nothing suspends between this check and setting the flag, so two
  // callers cannot both pass.
  if (m_running) co_return;
  const kit::Alive alive = m_tasks.alive();
  m_running = true;
  _publish(SyncProgressState{.isSyncing = true, .message = ::tr("Syncing…", "सिंक हो रहा है…")});
  SyncProgressState outcome;
  try {
    const SyncResult result = co_await m_sync.syncAll(schoolId, userId);
    // The listener is gone here, so even the running flag must not be written.
    if (!alive) co_return;
    // The school the run worked on: without one it works on the default school.
    const QString counted = schoolId && !schoolId->isEmpty()
                                ? *schoolId
                                : QString::fromLatin1(FirestoreSyncService::kDefaultSchoolId);
    // Counting is part of the run: if it throws, the run is published as an error although the
    // sync itself had returned.
    const SyncCounts counts = co_await m_queue.counts(counted);
    if (!alive) co_return;
    outcome =
        SyncProgressState{.message = result.message, .pending = counts.pending, .failed = counts.failed};
  } catch (...) {
    if (!alive) co_return;
    outcome =
        SyncProgressState{.hasError = true, .message = kit::describeException(std::current_exception())};
    AppLogger::warning(QStringLiteral("Sync run failed: ") + outcome.message, kListenerTag);
  }
  // Success and failure meet here, so the flag below is cleared on both paths and the next trigger
  // can run.
  _publish(std::move(outcome));
  m_running = false;
}

QCoro::Task<> ConnectivitySyncListener::syncNow(std::optional<QString> schoolId,
                                                std::optional<QString> userId) {
  co_await _runSync(std::move(schoolId), std::move(userId));
}

const kit::Provider<ConnectivitySyncListener> connectivitySyncListenerProvider{
    "connectivitySyncListenerProvider", [](kit::Ref& ref) {
      // The container is captured, not the session, so the lambda reads whoever is signed in at
      // the moment it is called.
      kit::ProviderContainer* container = &ref.container();
      auto target = [container]() -> std::optional<ConnectivitySyncListener::RunTarget> {
        const AuthSessionState& session = container->read(authSessionProvider).state();
        if (session.phase != AuthPhase::authenticated || !session.user) return std::nullopt;
        return ConnectivitySyncListener::RunTarget{FirestoreSyncService::sessionSchoolId(*container),
                                                   session.user->uid};
      };
      return std::make_shared<ConnectivitySyncListener>(
          ref.read(cloudReachabilityProvider), ref.read(firestoreSyncServiceProvider),
          ref.read(offlineSettingsServiceProvider), ref.read(syncQueueServiceProvider), std::move(target));
    }};
