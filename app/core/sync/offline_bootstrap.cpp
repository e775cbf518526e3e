/*
 * Runs the start-up work of the local data store in a fixed order: database check, stored
 * settings, connectivity listener, then a delayed one-time backup. Building the object does it
 * all; afterwards only the timer's callback runs, and it reads the session and the school afresh.
 */
#include "core/sync/offline_bootstrap.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/database/local_database_status.h"
#include "core/logging/console_print.h"
#include "core/offline/backup/school_backup_service.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/sync/connectivity_sync_listener.h"
#include "core/sync/offline_settings_service.h"
#include "kit/async.h"

#include <exception>

namespace {

const QString kBootstrapTag = QStringLiteral("OfflineBootstrap");

}  // namespace

OfflineBootstrap::OfflineBootstrap(kit::ProviderContainer& container) : m_container(container) {
  // An unreadable file is told to the user by the frame; it is never replaced or emptied here.
  container.read(localDatabaseStatusProvider).startCheck();
  container.read(offlineSettingsServiceProvider).load();
  container.read(connectivitySyncListenerProvider).start();
  // The callback uses this object, so the timer's handle is kept as a member.
  m_backupTimer = kit::Clock::instance().singleShot(kBackupDelay, [this] { _autoBackup(); });
}

void OfflineBootstrap::_autoBackup() {
  try {
    const AuthSessionState& session = m_container.read(authSessionProvider).state();
    if (session.phase != AuthPhase::authenticated || !session.user) return;
    const std::optional<QString> effective = m_container.read(effectiveSchoolIdProvider);
    // Only an absent effective id falls back to the user's school; one that is present but empty
    // ends at the next check.
    const QString schoolId = effective ? *effective : session.user->schoolId;
    if (schoolId.isEmpty()) return;
    m_container.read(schoolBackupServiceProvider).startDailyBackup(schoolId);
  } catch (...) {
    // Whatever is thrown stops here instead of leaving the timer callback; the backup is not tried
    // again.
    consolePrint(QStringLiteral("[OfflineBootstrap] auto-backup skip: ") +
                 kit::describeException(std::current_exception()));
  }
}

const kit::Provider<OfflineBootstrap> offlineBootstrapProvider{
    "offlineBootstrapProvider", [](kit::Ref& ref) {
      auto bootstrap = std::make_shared<OfflineBootstrap>(ref.container());
      ConnectivitySyncListener* listener = &ref.read(connectivitySyncListenerProvider);
      ref.onDispose([listener] { listener->dispose(); });
      return bootstrap;
    }};
