#pragma once

#include "core/network/internet_connection_checker.h"
#include "kit/clock.h"
#include "kit/notifier.h"
#include "kit/provider.h"
#include "kit/stream.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class FirestoreSyncService;
class NetworkInfo;
class OfflineSettingsService;
class SyncQueueService;

// The last published progress of the sync runs.
struct SyncProgressState {
  bool isSyncing = false;
  bool hasError = false;  // the last run ended with an exception
  // While syncing "Syncing…"; after a run the result's message; after an exception its text.
  QString message;
  // Counted at the end of the last run; 0 while syncing and after an error.
  int pending = 0;
  int failed = 0;

  bool operator==(const SyncProgressState&) const = default;
};

// Turns network events into sync runs: one starts when the network comes back and every 900 s, while
// automatic sync is on and the network is reachable, and "Sync Now" runs the same way regardless. One
// flag keeps runs from overlapping across the three triggers: a trigger that finds a run in flight is
// dropped, not queued.
class ConnectivitySyncListener {
 public:
  static constexpr std::chrono::seconds kPeriod{900};

  // The school and user an automatic run works for; none while nobody is signed in, when no run starts.
  struct RunTarget {
    std::optional<QString> schoolId;
    std::optional<QString> userId;
  };
  using TargetSource = std::function<std::optional<RunTarget>()>;

  // Timers come from `clock` (the application's clock when null).
  ConnectivitySyncListener(NetworkInfo& network, FirestoreSyncService& sync, OfflineSettingsService& settings,
                           SyncQueueService& queue, TargetSource target, kit::Clock* clock = nullptr);
  ~ConnectivitySyncListener();
  ConnectivitySyncListener(const ConnectivitySyncListener&) = delete;
  ConnectivitySyncListener& operator=(const ConnectivitySyncListener&) = delete;

  // Subscribes to the reachability changes and starts the 900 s timer, replacing any earlier pair.
  // Starts no run itself.
  void start();
  // Ends both; nothing is published afterwards.
  void dispose();

  // One run for the given school and user, ignoring the automatic-sync setting; ends at once, running
  // nothing, while another run is in flight.
  QCoro::Task<> syncNow(std::optional<QString> schoolId = std::nullopt,
                        std::optional<QString> userId = std::nullopt);

  kit::Notifier<SyncProgressState>& progress() { return m_progress; }
  bool isRunning() const { return m_running; }

  QCoro::Task<> _runSync(std::optional<QString> schoolId, std::optional<QString> userId);
  // The automatic trigger: a run only when none is in flight, automatic sync is on, someone is
  // signed in and the network answers.
  QCoro::Task<> _trySync();
  QCoro::Task<> _onStatus(InternetStatus status);

 private:
  void _publish(SyncProgressState state);
  kit::Clock& _clock() const { return m_clock ? *m_clock : kit::Clock::instance(); }

  NetworkInfo& m_network;
  FirestoreSyncService& m_sync;
  OfflineSettingsService& m_settings;
  SyncQueueService& m_queue;
  TargetSource m_target;
  kit::Clock* m_clock;
  kit::Subscription m_status;
  bool m_running = false;
  kit::TimerHandle m_timer;
  kit::Notifier<SyncProgressState> m_progress;
  bool m_disposed = false;
  // The runs started by events and ticks, which nobody awaits.
  kit::TaskScope m_tasks;
};

// The one listener, for the application's lifetime; the offline bootstrap starts it. Automatic runs
// work for the session's school (the effective school, else the user's own) and user.
extern const kit::Provider<ConnectivitySyncListener> connectivitySyncListenerProvider;
