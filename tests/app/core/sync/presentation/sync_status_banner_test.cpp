/*
 * Tests the strip that SyncStatusBanner shows at the top of a page. It has two inputs, the
 * progress state of the connectivity listener and the cached counts of the sync queue, and from
 * them come its look, text, colour and visibility. Most tests set both by hand through notifiers,
 * then let pending events run before they check the widget. One fixture leaves the counts to the
 * real queue, to follow an entry from enqueueing to the end of a run. The last test saves pictures
 * of the strip by display mode and language.
 */
#include "core/database/sqlite/app_database.h"
#include "core/l10n/app_locale.h"
#include "core/network/network_info.h"
#include "core/routing/presentation/app_router.h"
#include "core/sync/connectivity_sync_listener.h"
#include "core/sync/presentation/sync_status_banner.h"
#include "core/sync/sync_dashboard_providers.h"
#include "core/sync/sync_queue_service.h"
#include "core/ui/ui_scale.h"
#include "kit/clock.h"
#include "kit/router.h"
#include "support/app_test_device.h"
#include "support/fake_network_info.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>
#include <memory>

namespace {

using lumora::test::await;
using Look = SyncStatusBanner::Look;

class SyncStatusBannerTest : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    // The language is shared state, and the texts expected in these tests are English unless a
    // test switches it.
    AppLocale::setHindi(false);
    if (!m_queueCounts) m_counts->setState(kit::AsyncValue<SyncCounts>::data({}));
  }
  std::vector<kit::Override> extraOverrides() override {
    std::vector<kit::Override> overrides{
        appDatabaseProvider.overrideWithValue(m_holder), networkInfoProvider.overrideWithValue(m_network),
        cloudReachabilityProvider.overrideWithValue(m_network), appRouterProvider.overrideWith([](kit::Ref&) {
              // Two routes with plain labels are enough here: the start page and the page that a
              // tap must open.
              kit::RouterConfig config;
              auto page = [](const char* name) {
                return [name](const kit::RouterState&) -> QWidget* {
                  return new QLabel(QString::fromLatin1(name));
                };
              };
              config.routes = {kit::Route{.path = "/", .builder = page("home")},
                               kit::Route{.path = "/offline_control", .builder = page("offline")}};
              return std::make_shared<kit::AppRouter>(std::move(config));
            })};
    // Without this override the counts come from the queue in the test database, and m_counts has
    // no effect.
    if (!m_queueCounts) overrides.push_back(syncCountsProvider.overrideWithValue(m_counts));
    return overrides;
  }
  // The listener's own notifier, so a test can publish any state without running a sync.
  kit::Notifier<SyncProgressState>& progress() { return read(connectivitySyncListenerProvider).progress(); }

  // The banner at the top of a page, as the root application places it.
  SyncStatusBanner* placeBanner(int width = 1280) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* banner = new SyncStatusBanner(*container, column);
    layout->addWidget(banner);
    // The page is item 1 of the layout and takes the spare height. Its y position tells whether a
    // hidden strip still uses space.
    layout->addWidget(new QLabel("page"), 1);
    // The window lives in m_window, so another call destroys the one before it, and a banner
    // pointer from an earlier call must not be used any more.
    m_window = lumora::test::showInWindow(column, width, 200);
    lumora::test::drainEvents();
    return banner;
  }

  std::shared_ptr<AppDatabase> m_holder =
      std::make_shared<AppDatabase>(lumora::test::freshDir("sync-banner") + "/tessaro.db");
  std::shared_ptr<lumora::test::FakeNetworkInfo> m_network =
      std::make_shared<lumora::test::FakeNetworkInfo>(true);
  std::shared_ptr<kit::AsyncNotifier<SyncCounts>> m_counts =
      std::make_shared<kit::AsyncNotifier<SyncCounts>>();
  std::unique_ptr<QWidget> m_window;
  bool m_queueCounts = false;  // the counts read from the sync queue itself
};

class SyncStatusBannerQueueTest : public SyncStatusBannerTest {
 protected:
  // Set in the constructor because SetUp and extraOverrides already read the flag, and both run
  // before the test body.
  SyncStatusBannerQueueTest() { m_queueCounts = true; }
};

TEST_F(SyncStatusBannerQueueTest, TheStripGoesOnceARunHasEmptiedTheQueue) {
  actAs("principal", "s1");
  // The payload has no attendance records, but it is still one entry in the queue, and the banner
  // counts entries.
  const kit::OrderedMap payload{
      {"date", "2024-05-01"}, {"className", "Class_8"}, {"records", QVariantList{}}};
  ASSERT_FALSE(await(read(syncQueueServiceProvider)
                         .enqueue("x", SyncEntityType::attendance, SyncOperation::update, payload, "s1"))
                   .isEmpty());
  SyncStatusBanner* banner = placeBanner();
  // The counts are read from the database, so the strip appears some time after it is placed and
  // has to be waited for.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return banner->look() == Look::waiting; }, 2000));
  EXPECT_EQ(banner->pendingCount(), 1);

  await(read(connectivitySyncListenerProvider).syncNow(QStringLiteral("s1")));
  // The count of 1 was read before the run. The strip can only go if the counts are read again
  // once the queue is empty.
  EXPECT_TRUE(lumora::test::spinUntil([&] { return banner->look() == Look::hidden; }, 2000));
  EXPECT_FALSE(banner->isVisible());
  EXPECT_EQ(banner->pendingCount(), 0);
}

TEST_F(SyncStatusBannerTest, ShowsTheRunTheFailureOrTheWaitingRecordsAndNothingElse) {
  struct Case {
    const char* what;
    SyncProgressState progress;
    kit::AsyncValue<SyncCounts> counts;
    Look look;
    QString text;
    QRgb color;
  };
  const auto counts = [](int pending, int failed) {
    return kit::AsyncValue<SyncCounts>::data(SyncCounts{.pending = pending, .failed = failed});
  };
  // A run comes before a failure and a failure before waiting records. A finished run's own
  // numbers are used when it has some, so 2 and 1 show over cached zeros; otherwise the cached 3
  // and 4 do. The text "boom" is never shown, and counts that failed or are still loading hide the
  // strip.
  const Case cases[] = {
      {"idle with nothing waiting", {}, counts(0, 0), Look::hidden, "", 0},
      {"a run, whatever the counts",
       {.isSyncing = true, .message = "Syncing…"},
       counts(4, 0),
       Look::syncing,
       "Syncing…",
       SyncStatusBanner::kSyncingColor},
      {"a run that threw",
       {.hasError = true, .message = "boom"},
       counts(3, 0),
       Look::failed,
       "Sync failed — tap to retry",
       SyncStatusBanner::kErrorColor},
      {"a run that left records",
       {.message = "Synced 1 records", .pending = 2, .failed = 1},
       counts(0, 0),
       Look::waiting,
       "🟡 2 pending · 🔴 1 failed — tap to sync",
       SyncStatusBanner::kWaitingColor},
      {"an empty run over older cached counts",
       {.message = "Synced 0 records"},
       counts(3, 4),
       Look::waiting,
       "🟡 3 pending · 🔴 4 failed — tap to sync",
       SyncStatusBanner::kWaitingColor},
      {"counts that failed to load", {}, kit::AsyncValue<SyncCounts>::error("disk"), Look::hidden, "", 0},
      {"counts still loading", {}, kit::AsyncValue<SyncCounts>::loading(), Look::hidden, "", 0},
  };
  // One banner goes through all the cases in turn, so each also checks the change from the look
  // before it.
  SyncStatusBanner* banner = placeBanner();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both inputs are set before the events run, so the look is judged on the pair and not on a
    // mix with the previous case.
    m_counts->setState(c.counts);
    progress().setState(c.progress);
    lumora::test::drainEvents();
    EXPECT_EQ(banner->look(), c.look);
    EXPECT_EQ(banner->text(), c.text);
    EXPECT_EQ(banner->isVisible(), c.look != Look::hidden);
    if (c.look == Look::hidden) {
      EXPECT_EQ(banner->parentWidget()->layout()->itemAt(1)->widget()->y(), 0) << "the strip takes no space";
    } else {
      EXPECT_EQ(banner->stripColor(), QColor::fromRgba(c.color));
      EXPECT_GT(banner->height(), 0);
    }
  }
  // The last counts are still loading, and the banner reports 0 rather than holding on to an
  // earlier number.
  EXPECT_EQ(banner->pendingCount(), 0);

  progress().setState({.hasError = true, .message = "boom"});
  m_counts->setState(counts(5, 6));
  EXPECT_EQ(banner->pendingCount(), 5) << "an error's numbers come from the cached counts";
  EXPECT_EQ(banner->failedCount(), 6);
  AppLocale::setHindi(true);
  // The strip changes language at once, with no new progress state or counts.
  EXPECT_EQ(banner->text(), "सिंक विफल");
  // The waiting strip speaks the active language too.
  progress().setState({.message = "Synced 0 records", .pending = 2, .failed = 1});
  lumora::test::drainEvents();
  // The run's own 2 and 1 are shown, not the cached 5 and 6 set above.
  EXPECT_EQ(banner->text(), "🟡 2 बाकी · 🔴 1 विफल — सिंक के लिए टैप करें");
}

TEST_F(SyncStatusBannerTest, ATapOpensTheOfflineControlPageAndStartsNoSync) {
  SyncStatusBanner* banner = placeBanner();
  progress().setState({.pending = 1});
  lumora::test::drainEvents();
  ASSERT_TRUE(banner->isVisible());
  QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(banner->width() / 2, banner->height() / 2));
  EXPECT_EQ(read(appRouterProvider).currentLocation(), "/offline_control");
  // Although the strip's text speaks of tapping to sync, the tap only changes the page.
  EXPECT_FALSE(read(connectivitySyncListenerProvider).isRunning());
}

TEST_F(SyncStatusBannerTest, TheColourMovesToTheNewStateOverTwoHundredMilliseconds) {
  // The fade follows this clock, so the test picks the exact moments at which it looks at the
  // colour.
  kit::ScopedFakeClock clock;
  SyncStatusBanner* banner = placeBanner();
  progress().setState({.isSyncing = true, .message = "Syncing…"});
  // Coming out of hiding there is no older colour to fade from, so the first one is there at once.
  EXPECT_EQ(banner->shownColor(), QColor::fromRgba(SyncStatusBanner::kSyncingColor))
      << "it appears in its colour";
  progress().setState({.hasError = true, .message = "boom"});
  // No time has passed since the change, so the fade is still at its start.
  EXPECT_EQ(banner->shownColor(), QColor::fromRgba(SyncStatusBanner::kSyncingColor));
  clock.clock.advance(std::chrono::milliseconds(100));
  // Part of the way through, the colour is neither the old one nor the new one.
  EXPECT_NE(banner->shownColor(), QColor::fromRgba(SyncStatusBanner::kSyncingColor));
  EXPECT_NE(banner->shownColor(), QColor::fromRgba(SyncStatusBanner::kErrorColor));
  // With the 100 ms already gone, a further full kFadeMs goes beyond the end, where the colour
  // must stay at its target.
  clock.clock.advance(std::chrono::milliseconds(SyncStatusBanner::kFadeMs));
  EXPECT_EQ(banner->shownColor(), QColor::fromRgba(SyncStatusBanner::kErrorColor));
  // Clears the strip and destroys its window while the fake clock is still in place; the clock is
  // local to this test, but the window belongs to the fixture.
  progress().setState({});
  m_window.reset();
}

TEST_F(SyncStatusBannerTest, Pictures) {
  struct Mode {
    const char* name;
    UiDisplayMode mode;
    int width;
  };
  // Two display modes, two languages and three states make twelve pictures.
  for (const Mode& mode : {Mode{"standard", UiDisplayMode::standard, 1280},
                           Mode{"smartBoard", UiDisplayMode::smartBoard, 1600}}) {
    await(UiScale::setMode(mode.mode));
    // Hindi comes first, so the loop ends with the language back at English.
    for (const bool hindi : {true, false}) {
      AppLocale::setHindi(hindi);
      SyncStatusBanner* banner = placeBanner(mode.width);
      // Built inside the language loop because tr picks the wording when it is called. The banner
      // words the other two states itself.
      const std::pair<const char*, SyncProgressState> states[] = {
          {"syncing", {.isSyncing = true, .message = ::tr("Syncing…", "सिंक हो रहा है…")}},
          {"failed", {.hasError = true, .message = "boom"}},
          {"waiting", {.pending = 12, .failed = 3}}};
      for (const auto& [name, state] : states) {
        progress().setState(state);
        // The picture shows the strip once its colour has moved to the state's.
        EXPECT_TRUE(
            lumora::test::spinUntil([&] { return banner->shownColor() == banner->stripColor(); }, 2000));
        lumora::test::drainEvents();
        // The name joins state, mode and language, for example "syncing_standard_hi", so no
        // picture overwrites another.
        lumora::test::savePicture(*m_window, QStringLiteral("sync_status_banner/%1_%2_%3")
                                                 .arg(QLatin1String(name), QLatin1String(mode.name),
                                                      hindi ? QStringLiteral("hi") : QStringLiteral("en")));
        EXPECT_TRUE(banner->isVisible());
      }
      // Back to idle, so the banner placed in the next pass does not start with the waiting strip
      // of this one.
      progress().setState({});
    }
  }
  // The display mode is shared as well and would otherwise stay at smartBoard for later tests.
  await(UiScale::setMode(UiDisplayMode::standard));
}

}  // namespace
