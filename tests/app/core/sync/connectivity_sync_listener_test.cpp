/*
 * Checks the sync triggers, the background sync run, the offline bootstrap and the daily school
 * backup against a network probe that the tests control. The probe counts connectivity checks, so
 * its count shows whether a run took place, and its gate can hold a run midway. Timers run on fake
 * clocks that are moved by hand, after which the tests let events or background work finish. Order
 * matters when a test ends: a listener or container goes before the clock its timers run on.
 */
#include "core/auth/session/auth_session_notifier.h"
#include "core/database/sqlite/app_database.h"
#include "core/l10n/app_locale.h"
#include "core/network/network_info.h"
#include "core/offline/backup/school_backup_service.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/sync/connectivity_sync_listener.h"
#include "core/sync/firestore_sync_service.h"
#include "core/sync/offline_bootstrap.h"
#include "core/sync/offline_settings_service.h"
#include "core/sync/sync_queue_service.h"
#include "kit/async.h"
#include "kit/clock.h"
#include "kit/date_time.h"
#include "kit/paths.h"
#include "kit/task_scope.h"
#include "support/app_test_device.h"

#include <gtest/gtest.h>

#include <QDir>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using lumora::test::await;
using namespace std::chrono_literals;

// The network probe of these tests: counts its checks, can hold one check until released and can fail one.
class ProbeNetwork final : public NetworkInfo {
 public:
  // Checks are numbered from 1, so holdAt and throwAt name the nth check since the probe was made.
  // connected is read after the wait, so a test can still change the answer of a check that is
  // being held.
  QCoro::Task<bool> isConnected() override {
    const int call = ++calls;
    if (call == holdAt) {
      // The wait is on a copy, which gate.complete() still releases, so copies of the future share
      // one state.
      kit::Future<kit::Unit> wait = gate;
      co_await wait;
    }
    if (call == throwAt) throw std::runtime_error("probe broke");
    co_return connected;
  }
  kit::BroadcastStream<InternetStatus>& onStatusChange() override { return changes; }

  bool connected = true;
  int calls = 0;
  // The count begins at 1, so -1 matches no check: nothing is held or thrown unless a test asks
  // for it.
  int holdAt = -1;
  int throwAt = -1;
  kit::Future<kit::Unit> gate;
  kit::BroadcastStream<InternetStatus> changes;
};

class SyncListenerDevice : public lumora::test::AppTestDevice {
 protected:
  // The tests compare progress messages as English text, so the language is fixed here.
  void SetUp() override {
    AppTestDevice::SetUp();
    AppLocale::setHindi(false);
  }
  // Both network providers get the same probe, so calls adds up the checks made through either of
  // them.
  std::vector<kit::Override> extraOverrides() override {
    return {appDatabaseProvider.overrideWithValue(m_holder), networkInfoProvider.overrideWithValue(m_probe),
            cloudReachabilityProvider.overrideWithValue(m_probe)};
  }
  OfflineSettingsService& offline() { return read(offlineSettingsServiceProvider); }
  SyncQueueService& queue() { return read(syncQueueServiceProvider); }

  // The entity serves as the record's date too. The returned id is what markFailed takes to find
  // the entry.
  QString enqueue(const QString& school, const QString& entity) {
    return await(queue().enqueue(
        entity, SyncEntityType::attendance, SyncOperation::update,
        kit::OrderedMap{{"date", entity}, {"className", "Class_8"}, {"records", QVariantList{}}}, school));
  }
  // Signs an approved account of `role` of `school` in; returns its uid.
  QString signIn(const QString& role, const QString& school) {
    const QString email = role + "@school.in";
    const QString uid = addAccount(email, "secret1", role, school);
    EXPECT_EQ(await(read(authSessionProvider).signIn(email, "secret1")), std::nullopt);
    return uid;
  }

  std::shared_ptr<AppDatabase> m_holder =
      std::make_shared<AppDatabase>(lumora::test::freshDir("sync-listener") + "/tessaro.db");
  // The fixture owns the probe as well, so it outlives a container that is closed while a check
  // waits at the gate.
  std::shared_ptr<ProbeNetwork> m_probe = std::make_shared<ProbeNetwork>();
};

class ConnectivitySyncListenerTest : public SyncListenerDevice {
 protected:
  // The listener is built by hand so that it runs on m_clock, and it asks for its target through a
  // callback. A test can therefore change m_target at any time and the next trigger sees the new
  // value.
  void SetUp() override {
    SyncListenerDevice::SetUp();
    m_listener = std::make_unique<ConnectivitySyncListener>(
        *m_probe, read(firestoreSyncServiceProvider), offline(), queue(), [this] { return m_target; },
        &m_clock);
    kit::subscribe(&m_context, &m_listener->progress(),
                   [this] { m_published.push_back(m_listener->progress().state()); });
  }
  // A run has to end before its listener is destroyed, and background work has to settle before
  // the device below it is taken down. A test that holds a check must open the gate first, or the
  // wait here fails.
  void TearDown() override {
    EXPECT_TRUE(lumora::test::spinUntil([&] { return !m_listener->isRunning(); }));
    m_listener.reset();
    EXPECT_TRUE(lumora::test::settleBackgroundWork());
    SyncListenerDevice::TearDown();
  }
  // Fires the periodic timer and handles the events that follow, but does not wait for a run to
  // end, so a test can look at one that is held.
  void tick() {
    m_clock.advance(ConnectivitySyncListener::kPeriod);
    lumora::test::drainEvents();
  }
  // Waits for the run first; if that does not end, background work is not waited for and the
  // result is false.
  bool settled() {
    return lumora::test::spinUntil([&] { return !m_listener->isRunning(); }) &&
           lumora::test::settleBackgroundWork();
  }

  // Declared before the listener, which keeps a pointer to this clock.
  kit::FakeClock m_clock;
  std::optional<ConnectivitySyncListener::RunTarget> m_target = ConnectivitySyncListener::RunTarget{"s1", {}};
  QObject m_context;
  std::unique_ptr<ConnectivitySyncListener> m_listener;
  std::vector<SyncProgressState> m_published;
};

const SyncProgressState kSyncing{.isSyncing = true, .message = "Syncing…"};

TEST_F(ConnectivitySyncListenerTest, TheNetworkComingBackWithAutoSyncOffRecordsTheTimeAndRunsNothing) {
  ASSERT_EQ(offline().setAutoSync(false), std::nullopt);
  m_listener->start();
  EXPECT_EQ(m_probe->calls, 0) << "start runs nothing";
  m_probe->changes.add(InternetStatus::connected);
  ASSERT_TRUE(settled());
  EXPECT_NE(offline().current().lastOnlineAt, std::nullopt);
  EXPECT_EQ(m_probe->calls, 0);
  EXPECT_TRUE(m_published.empty());

  // The setting is looked up when the network event arrives, so switching it on works without
  // another start().
  ASSERT_EQ(offline().setAutoSync(true), std::nullopt);
  m_probe->changes.add(InternetStatus::connected);
  ASSERT_TRUE(settled());
  EXPECT_EQ(m_probe->calls, 2) << "the trigger's check, then the run's own";
  ASSERT_EQ(m_published.size(), 2u);
  EXPECT_EQ(m_published[0], kSyncing);
  EXPECT_FALSE(m_published[1].isSyncing);
}

TEST_F(ConnectivitySyncListenerTest, WithAutoSyncOffTicksDoNothingButSyncNowRuns) {
  ASSERT_EQ(offline().setAutoSync(false), std::nullopt);
  m_listener->start();
  tick();
  tick();
  ASSERT_TRUE(settled());
  EXPECT_EQ(m_probe->calls, 0);
  // Being offline ends the run right after its own check, which leaves a count of 1 and two
  // published states.
  m_probe->connected = false;
  await(m_listener->syncNow("s1", std::nullopt));
  EXPECT_EQ(m_probe->calls, 1) << "no check of its own before the run";
  EXPECT_EQ(m_published, (std::vector<SyncProgressState>{kSyncing, {.message = "Offline — sync later"}}));
}

TEST_F(ConnectivitySyncListenerTest, SyncNowDuringAnAutomaticRunEndsAtOnceAndOneRunHappens) {
  m_probe->holdAt = 2;  // the automatic run's own check waits
  m_listener->start();
  // The tick's own check is number 1 and passes; number 2 belongs to the run and waits at the
  // gate, so the run stays in progress until the test releases it.
  tick();
  ASSERT_TRUE(m_listener->isRunning());
  EXPECT_EQ(m_published, std::vector<SyncProgressState>{kSyncing});

  // The gate is still closed, so this await could not return if syncNow waited for the run in
  // progress.
  await(m_listener->syncNow("s1", "u1"));
  EXPECT_EQ(m_probe->calls, 2) << "Sync Now started nothing";
  tick();
  EXPECT_EQ(m_probe->calls, 2) << "a tick during the run is dropped";
  m_probe->changes.add(InternetStatus::disconnected);
  lumora::test::drainEvents();
  EXPECT_EQ(offline().current().lastOnlineAt, std::nullopt) << "a lost network changes nothing";
  EXPECT_TRUE(m_listener->isRunning());

  // Releases the held check. Afterwards the count is still 2 and only two states were published,
  // so the dropped requests were not saved up for later.
  m_probe->gate.complete(kit::Unit{});
  ASSERT_TRUE(settled());
  ASSERT_EQ(m_published.size(), 2u);
  EXPECT_FALSE(m_published[1].isSyncing);
  EXPECT_FALSE(m_published[1].hasError);
  EXPECT_EQ(m_probe->calls, 2);
}

TEST_F(ConnectivitySyncListenerTest, AnOfflineResultIsPublishedWithoutErrorAndWithFreshCounts) {
  enqueue("s1", "2026-01-01");
  enqueue("s1", "2026-01-02");
  const QString failed = enqueue("s1", "2026-01-03");
  // Of the three entries for s1 one becomes failed, which leaves 2 pending and 1 failed. The entry
  // of s2 must not appear in these counts.
  await(queue().markFailed(failed, "boom", offline().current().maxRetries));
  enqueue("s2", "2026-01-04");
  m_probe->connected = false;
  await(m_listener->syncNow("s1", std::nullopt));
  EXPECT_EQ(m_published.back(),
            (SyncProgressState{.message = "Offline — sync later", .pending = 2, .failed = 1}));
}

TEST_F(ConnectivitySyncListenerTest, ARunThatThrowsPublishesItsTextAndReleasesTheFlag) {
  // The first check throws, so the run ends with the exception's text. The second syncNow reaches
  // check 2 only if the running flag was released, and its result clears hasError.
  m_probe->throwAt = 1;
  await(m_listener->syncNow("s1", std::nullopt));
  EXPECT_EQ(m_published.back(), (SyncProgressState{.hasError = true, .message = "probe broke"}));
  EXPECT_FALSE(m_listener->isRunning());
  m_probe->connected = false;
  await(m_listener->syncNow("s1", std::nullopt));
  EXPECT_EQ(m_probe->calls, 2);
  EXPECT_FALSE(m_published.back().hasError);
}

TEST_F(ConnectivitySyncListenerTest, NobodySignedInMeansNoAutomaticRunAndDisposeEndsTheTriggers) {
  // Without a target both triggers stop before their network check, which is why the count stays
  // at 0.
  m_target = std::nullopt;
  m_listener->start();
  m_listener->start();  // replaces the pair rather than adding a second one
  EXPECT_EQ(m_probe->changes.listenerCount(), 1);
  EXPECT_EQ(m_clock.pendingTimers(), 1);
  tick();
  m_probe->changes.add(InternetStatus::connected);
  ASSERT_TRUE(settled());
  EXPECT_EQ(m_probe->calls, 0);

  // A target is set again before disposing, so the count of 0 after the next tick is due to
  // dispose() and not to a missing target.
  m_target = ConnectivitySyncListener::RunTarget{"s1", {}};
  m_listener->dispose();
  EXPECT_EQ(m_probe->changes.listenerCount(), 0);
  EXPECT_EQ(m_clock.pendingTimers(), 0);
  tick();
  ASSERT_TRUE(settled());
  EXPECT_EQ(m_probe->calls, 0);
}

using ConnectivitySyncProviderTest = SyncListenerDevice;

TEST_F(ConnectivitySyncProviderTest, AutomaticRunsWorkForTheSignedInSessionsSchoolAndUser) {
  const QString entry = enqueue("s1", "2026-01-01");
  ConnectivitySyncListener& listener = read(connectivitySyncListenerProvider);
  // Calls the automatic step directly, without timer or network event. This listener comes from
  // its provider, so its target depends on the session, and nobody is signed in yet.
  await(listener._trySync());
  EXPECT_EQ(m_probe->calls, 0) << "nobody signed in";

  const QString uid = signIn("principal", "s1");
  await(listener._trySync());
  // Background work has to finish before the queue counts and the user's document are read.
  EXPECT_TRUE(lumora::test::settleBackgroundWork());
  EXPECT_EQ(await(queue().counts("s1")).synced, 1) << "the run worked on the principal's school";
  EXPECT_TRUE(await(cloudApp->firestore().doc("users/" + uid).get()).get("lastSyncAt").has_value());
  (void)entry;
}

class OfflineBootstrapTest : public SyncListenerDevice {
 protected:
  void SetUp() override {
    SyncListenerDevice::SetUp();
    // The documents folder outlives one test: each starts with no backups.
    QDir(QDir(kit::documentsFolder()).filePath("school_backups")).removeRecursively();
  }
  void TearDown() override {
    // The container's timers end before the clock they run on.
    kit::ProviderContainer::setCurrent(nullptr);
    container.reset();
    EXPECT_TRUE(lumora::test::settleBackgroundWork());
    m_clock.reset();
    SyncListenerDevice::TearDown();
  }
  // Starts the bootstrap under a fake clock and lets its 5 s pass.
  void bootAndWait(kit::ProviderContainer& container) {
    // The fake clock is installed before the bootstrap is read, so the bootstrap's timers are
    // created on it; otherwise advance() would not fire the backup step.
    m_clock.emplace();
    container.read(offlineBootstrapProvider);
    m_clock->clock.advance(OfflineBootstrap::kBackupDelay);
    EXPECT_TRUE(lumora::test::settleBackgroundWork());
  }
  QStringList backups() const {
    return QDir(QDir(kit::documentsFolder()).filePath("school_backups")).entryList(QDir::Files);
  }
  std::optional<kit::ScopedFakeClock> m_clock;
};

class BackgroundSyncRunTest : public SyncListenerDevice {};

TEST_F(BackgroundSyncRunTest, AStartWhileARunGoesAddsNoneAndAServiceClosedMidRunTouchesNothing) {
  // startSyncAll makes no check before the run, so check 1 is already the run's own.
  m_probe->holdAt = 1;
  FirestoreSyncService& sync = read(firestoreSyncServiceProvider);
  sync.startSyncAll(QString("s1"), std::nullopt);
  EXPECT_EQ(m_probe->calls, 0) << "the run waits for an event-queue turn of its own";
  sync.startSyncAll(QString("s1"), std::nullopt);
  ASSERT_TRUE(lumora::test::spinUntil([&] { return m_probe->calls == 1; }));
  lumora::test::drainEvents();
  EXPECT_EQ(m_probe->calls, 1) << "the second start added no run";
  EXPECT_TRUE(sync.backgroundRunGoing());

  // The program closes while the run waits for the network.
  kit::ProviderContainer::setCurrent(nullptr);
  container.reset();
  // Lets the held check go on after its container is gone. The missing "last_firestore_sync" entry
  // shows that the run stopped there and recorded nothing.
  m_probe->gate.complete({});
  EXPECT_TRUE(lumora::test::settleBackgroundWork());
  EXPECT_EQ(m_probe->calls, 1);
  EXPECT_FALSE(settings().contains("last_firestore_sync"));
}

TEST_F(BackgroundSyncRunTest, AServiceClosedBeforeItsRunsTurnStartsNothingAndTheNextStartRunsAgain) {
  read(firestoreSyncServiceProvider).startSyncAll(QString("s1"), std::nullopt);
  // The container closes before any event is handled, so the run has not had its turn and never
  // reaches the probe.
  kit::ProviderContainer::setCurrent(nullptr);
  container.reset();
  EXPECT_TRUE(lumora::test::settleBackgroundWork());
  EXPECT_EQ(m_probe->calls, 0);

  // The new container uses the same probe, whose count is still 0, so two complete runs bring it
  // to 2.
  container = start(extraOverrides());
  kit::ProviderContainer::setCurrent(container.get());
  FirestoreSyncService& sync = read(firestoreSyncServiceProvider);
  sync.startSyncAll(QString("s1"), std::nullopt);
  // The first run must have ended before the second start, because a start during a run adds none.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !sync.backgroundRunGoing(); }));
  sync.startSyncAll(QString("s1"), std::nullopt);
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !sync.backgroundRunGoing(); }));
  EXPECT_EQ(m_probe->calls, 2) << "a run that ended lets the next start run";
  EXPECT_TRUE(settings().contains("last_firestore_sync"));
}

TEST_F(OfflineBootstrapTest, StartsTheLocalStoreOnceAndBacksUpNothingWithNobodySignedIn) {
  // Stored before the bootstrap is read, so finding auto sync off afterwards proves that the
  // stored settings were loaded and not the defaults.
  settings().put(OfflineSettingsService::kStorageKey, OfflineSettings{.autoSyncEnabled = false}.toJsonText());
  bootAndWait(*container);
  EXPECT_FALSE(offline().current().autoSyncEnabled) << "the stored settings are loaded";
  EXPECT_TRUE(m_holder->isOpen());
  EXPECT_EQ(m_probe->changes.listenerCount(), 1) << "the listener is started";
  EXPECT_EQ(m_clock->clock.pendingTimers(), 1) << "the 900 s timer; the backup step has fired";
  container->read(offlineBootstrapProvider);
  EXPECT_EQ(m_probe->changes.listenerCount(), 1) << "read again, it runs nothing again";
  // 60 s is well past the 5 s backup delay but short of the 900 s period, so the periodic timer
  // stays unfired.
  m_clock->clock.advance(60s);
  EXPECT_TRUE(lumora::test::settleBackgroundWork());
  EXPECT_TRUE(backups().isEmpty());
}

TEST_F(OfflineBootstrapTest, TheBackupIsForTheEffectiveSchoolElseTheUsersOwnAndNeverForAnEmptyId) {
  struct Case {
    const char* role;
    const char* school;
    // No value means the effective school is not overridden. A value, even an empty one, replaces
    // it, and the last row shows that an empty id gives no backup instead of falling back to the
    // user's own school.
    std::optional<QString> effectiveOverride;
    std::optional<QString> backedUp;
  };
  const Case cases[] = {
      {"principal", "s1", std::nullopt, "s1"},
      {"superAdmin", "hq", std::nullopt, "hq"},  // no school chosen: the user's own
      {"principal", "s1", QString(), std::nullopt},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.role) + " " + c.school);
    // A file left by the previous row would otherwise be listed with this row's.
    QDir(QDir(kit::documentsFolder()).filePath("school_backups")).removeRecursively();
    std::vector<kit::Override> extra = extraOverrides();
    if (c.effectiveOverride)
      extra.push_back(effectiveSchoolIdProvider.overrideWithValue(
          std::make_shared<std::optional<QString>>(*c.effectiveOverride)));
    std::unique_ptr<kit::ProviderContainer> run = start(std::move(extra));
    kit::ProviderContainer::setCurrent(run.get());
    // The principal role occurs in two rows, so the running number keeps the addresses apart.
    const QString email = QString(c.role) + QString::number(++n) + "@school.in";
    addAccount(email, "secret1", c.role, c.school);
    ASSERT_EQ(await(run->read(authSessionProvider).signIn(email, "secret1")), std::nullopt);
    bootAndWait(*run);
    // Taken while the row's fake clock is still in place, so the day agrees with the one in the
    // file name. The first ten characters of the ISO text are the date, as in "2026-03-05".
    const QString day = kit::LocalDateTime::now().toIso8601().left(10);
    EXPECT_EQ(backups(),
              c.backedUp ? QStringList{"backup_" + *c.backedUp + "_" + day + ".json"} : QStringList{});
    // The fixture's container becomes current again before the row's own is destroyed, and the
    // fake clock goes last because that container's timers run on it.
    kit::ProviderContainer::setCurrent(container.get());
    run.reset();
    EXPECT_TRUE(lumora::test::settleBackgroundWork());
    m_clock.reset();
  }
}

TEST_F(OfflineBootstrapTest, TheDailyBackupIsItsServicesOwnOneRunPerSchoolAndSafeWhenTheServiceCloses) {
  addAccount("principal@s1.in", "secret1", "principal", "s1");
  ASSERT_EQ(await(read(authSessionProvider).signIn("principal@s1.in", "secret1")), std::nullopt);
  // Opens the database up front, so that opening it is not part of the work counted below.
  await(m_holder->database());
  SchoolBackupService& service = read(schoolBackupServiceProvider);
  // The count covers every task scope, so only differences mean something: the first start must
  // raise it above this value and the second must leave it unchanged.
  const int before = kit::TaskScope::runningInAnyScope();
  service.startDailyBackup("s1");
  EXPECT_TRUE(service.dailyBackupGoing("s1"));
  const int running = kit::TaskScope::runningInAnyScope();
  service.startDailyBackup("s1");
  EXPECT_EQ(kit::TaskScope::runningInAnyScope(), running) << "a second start while the run goes adds none";
  EXPECT_GT(running, before);

  // The program closes while the file is being written: the write ends, and nothing of the service is touched.
  kit::ProviderContainer::setCurrent(nullptr);
  container.reset();
  EXPECT_TRUE(lumora::test::settleBackgroundWork());
  const QString day = kit::LocalDateTime::now().toIso8601().left(10);
  EXPECT_EQ(backups(), QStringList{"backup_s1_" + day + ".json"});
}

}  // namespace
