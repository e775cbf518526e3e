/*
 * Shows the splash page in a program started a second time over the same installation, and checks
 * what it sets going in the background: sync runs and calendar reminders. A test first prepares
 * accounts, sign-in and stored data through the fixture's first container, then restarts and shows
 * the splash until the session is settled. Both containers share one database holder, so rows
 * queued before the restart are there for the run, and the run's log can be read afterwards. One
 * test holds back the network answer to close the program while its run is starting.
 */
#include "features/splash/presentation/splash_page.h"

#include "cloud/firestore.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/database/sqlite/app_database.h"
#include "core/network/network_info.h"
#include "core/notifications/local_notification_client.h"
#include "core/sync/firestore_sync_service.h"
#include "core/sync/sync_queue_service.h"
#include "features/calendar/domain/calendar_notifier.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/date_time.h"
#include "kit/stream.h"

#include "support/app_test_device.h"
#include "support/fake_network_info.h"

#include <gtest/gtest.h>

namespace {

using lumora::test::await;
using lumora::test::spinUntil;

class SplashPageTest : public lumora::test::AppTestDevice {
 protected:
  // Called again for the restarted container, so it hands out the shared members and not new
  // objects. With a new holder, runsStarted() would no longer look at the database the run writes
  // to.
  std::vector<kit::Override> extraOverrides() override {
    return {appDatabaseProvider.overrideWithValue(m_holder),
            networkInfoProvider.overrideWithValue(m_network),
            cloudReachabilityProvider.overrideWithValue(m_network)};
  }
  // How many sync runs have begun: each copies the local attendance once.
  int runsStarted() {
    // COUNT(*) gives one row even when nothing matches, so both at(0) calls are valid on an empty
    // log and the result is 0.
    return await(m_holder->database())
        ->rows(
            "SELECT COUNT(*) FROM sync_event_log WHERE entity_type = 'legacy_attendance' AND event_type = "
            "'start'")
        .at(0)
        .at(0)
        .toInt();
  }
  // The program started again over the same installation, its splash shown until the session is settled.
  void showSplashOfARestart() {
    // extraOverrides() is virtual, so a derived fixture's overrides reach the restarted program
    // too.
    auto restarted = start(extraOverrides());
    {
      // The page refers to the restarted container, so it lives in an inner block and is gone
      // before the container. The background work is settled after that, with no splash on screen.
      SplashPage page(*restarted);
      page.resize(1280, 720);
      page.show();
      ASSERT_TRUE(spinUntil(
          [&] { return restarted->read(authSessionProvider).state().phase != AuthPhase::loading; }));
      // The run starts from an event-queue turn of its own, after the restore; give it time to end.
      spinUntil([&] { return settings().contains("last_firestore_sync"); }, 3000);
      lumora::test::drainEvents();
    }
    EXPECT_TRUE(lumora::test::settleBackgroundWork());
  }

  std::shared_ptr<AppDatabase> m_holder =
      std::make_shared<AppDatabase>(lumora::test::freshDir("splash-sync") + "/tessaro.db");
  std::shared_ptr<lumora::test::FakeNetworkInfo> m_network =
      std::make_shared<lumora::test::FakeNetworkInfo>(true);
};

}  // namespace

TEST_F(SplashPageTest, ARestoredSignInStartsOneRunForTheUsersSchool) {
  const QString uid = addAccount("teacher@s7.in", "secret1", "teacher", "s7");
  ASSERT_EQ(await(container->read(authSessionProvider).signIn("teacher@s7.in", "secret1")), std::nullopt);
  // Queued through the first container before the restart, so only the restarted program's run can
  // be the one that sends it.
  const QString entry = await(container->read(syncQueueServiceProvider)
                                  .enqueue("t1", SyncEntityType::library, SyncOperation::create,
                                           kit::OrderedMap{{"book", "Panchatantra"}}, "s7"));

  showSplashOfARestart();
  EXPECT_EQ(runsStarted(), 1);
  // The run also has to leave its mark on the server, in the signed-in user's own document.
  EXPECT_TRUE(await(cloudApp->serverFirestore().doc("users/" + uid).get())
                  .data()
                  .value("lastSyncAt")
                  .toTimestamp()
                  .has_value());
  // The id that enqueue returned picks out the one row, which must have reached its final state.
  EXPECT_EQ(await(m_holder->database())
                ->rows("SELECT status FROM sync_queue WHERE id = ?", QVariantList{entry})
                .at(0)
                .at(0)
                .toString(),
            "synced");
}

TEST_F(SplashPageTest, NoRunStartsWhenNobodyIsSignedIn) {
  showSplashOfARestart();
  // The splash has waited its full three seconds by now, so a run that was merely late would be
  // counted as well.
  EXPECT_EQ(runsStarted(), 0);
  EXPECT_FALSE(settings().contains("last_firestore_sync"));
}

namespace {

// A network probe that answers only when the test lets it.
class HeldNetwork final : public NetworkInfo {
 public:
  QCoro::Task<bool> isConnected() override {
    // The coroutine waits on its own copy of the future and touches no member after that, so it
    // does not depend on this object once it is suspended.
    kit::Future<kit::Unit> wait = gate;
    co_await wait;
    co_return true;
  }
  kit::BroadcastStream<InternetStatus>& onStatusChange() override { return m_changes; }
  kit::Future<kit::Unit> gate;

 private:
  kit::BroadcastStream<InternetStatus> m_changes;
};

}  // namespace

TEST_F(SplashPageTest, AProgramClosedWhileItsRunIsStartingTouchesNothingAndRecordsNoRun) {
  addAccount("teacher@s7.in", "secret1", "teacher", "s7");
  ASSERT_EQ(await(container->read(authSessionProvider).signIn("teacher@s7.in", "secret1")), std::nullopt);
  auto held = std::make_shared<HeldNetwork>();
  // The held network takes the place of the fixture's fake one for both providers, while the
  // database holder stays the shared one.
  auto restarted = start({appDatabaseProvider.overrideWithValue(m_holder), networkInfoProvider.overrideWithValue(held),
            cloudReachabilityProvider.overrideWithValue(held)});
  {
    SplashPage page(*restarted);
    page.show();
    // Waits until the service reports a run as going, otherwise the program could close before
    // there was anything to interrupt.
    ASSERT_TRUE(spinUntil([&] { return restarted->read(firestoreSyncServiceProvider).backgroundRunGoing(); }));
  }
  // Closed before the run's own turn of the event queue came, or while it asks for the network.
  restarted.reset();
  // Completed only after the container is gone. In the other order the run could go on in a live
  // program, and the test would not show what a late answer does.
  held->gate.complete({});
  EXPECT_TRUE(lumora::test::settleBackgroundWork());
  // The fixture still owns the database holder, so the log can be read after the restarted program
  // has ended.
  EXPECT_EQ(runsStarted(), 0);
  EXPECT_FALSE(settings().contains("last_firestore_sync"));
}

namespace {

// Records the reminders the desktop is asked to show; each takes a turn of the event loop, as the
// desktop's bus does, so that two calls overlap.
class SplashRecordingDesktop final : public LocalNotificationClient {
 public:
  QCoro::Task<> initialize() override { co_return; }
  // A reminder is recorded after the delay and not when it is asked for, so a second request can
  // arrive while the first is not yet in the list. The body text is not kept.
  QCoro::Task<> show(int id, QString title, QString) override {
    co_await kit::delay(std::chrono::milliseconds(1));
    shown << QString::number(id) + ' ' + title;
  }
  QStringList shown;
};

class SplashRemindersTest : public SplashPageTest {
 protected:
  std::vector<kit::Override> extraOverrides() override {
    // Adds to the base overrides instead of replacing them, because the restart still needs the
    // shared database and network.
    std::vector<kit::Override> overrides = SplashPageTest::extraOverrides();
    overrides.push_back(localNotificationClientProvider.overrideWithValue(m_desktop));
    return overrides;
  }
  std::shared_ptr<SplashRecordingDesktop> m_desktop = std::make_shared<SplashRecordingDesktop>();
};

}  // namespace

TEST_F(SplashRemindersTest, TodaysRemindersShowOnceThoughTheSplashAsksTwice) {
  addAccount("teacher@s7.in", "secret1", "teacher", "s7");
  ASSERT_EQ(await(container->read(authSessionProvider).signIn("teacher@s7.in", "secret1")), std::nullopt);
  const QString today = kit::LocalDateTime::now().date().toIso8601();
  const QString tomorrow = kit::LocalDateTime::now().date().addDays(1).toIso8601();
  // Written straight to the settings before the restart. %1 is today and appears twice, %2 is
  // tomorrow, so two of the three events are due.
  settings().put(CalendarNotifier::kKey,
                 QStringLiteral(R"([{"id":"a","title":"Maths test","titleHi":"गणित परीक्षा","date":"%1","type":"exam"},)"
                                R"({"id":"b","title":"Sports Day","titleHi":"खेल दिवस","date":"%1","type":"schoolEvent"},)"
                                R"({"id":"c","title":"Tomorrow","titleHi":"कल","date":"%2","type":"exam"}])")
                     .arg(today, tomorrow));

  showSplashOfARestart();
  ASSERT_TRUE(spinUntil([&] { return m_desktop->shown.size() >= 2; }));
  // The wait above ends at the second reminder. These extra turns give a repeated one time to
  // arrive, so the comparison below can catch it.
  lumora::test::drainEvents(20);
  // Both of today's events appear once, with ids counting up from 100 and their Hindi titles, and
  // tomorrow's is absent.
  EXPECT_EQ(m_desktop->shown, (QStringList{"100 📅 गणित परीक्षा", "101 📅 खेल दिवस"}));
}
