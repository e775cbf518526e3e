// The player page on the real browser engine, against the fake embedded player on loopback. Needs a
// display with software rendering (offscreen, or Xvfb for a picture) and no AddressSanitizer checks
// the engine trips.
#include "features/online_class/data/yt_page_server.h"
#include "features/online_class/data/yt_position_store.h"
#include "features/online_class/domain/yt_player_page.h"
#include "features/online_class/presentation/yt_player_bridge.h"
#include "plugins/html_webview/html_webview_plugin.h"
#include "plugins/html_webview/web_engine_test_env.h"

#include "core/config/deployment_settings.h"
#include "support/app_fixture.h"
#include "support/fake_video_embed_site.h"
#include "support/test_util.h"
#include "support/window_util.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Plays a fake video on the player page in a real engine view and checks both directions of
// traffic. The page server asks a callback for the video and the stored second, the page embeds
// the fake player, and the bridge stores what the player reports and fills the fixture's lists,
// which the tests poll. Server callback and bridge must build the same position key, here from
// this chapter and part 0, or a reload would not resume. The server has to be started before its
// origin goes to the bridge.
constexpr const char* kChapter = "Class 6/Science/Chapter 3";

class YtPlayerEngineTest : public lumora::test::BoxesFixture {
 protected:
  static void SetUpTestSuite() { lumora::test::prepareWebEngineForTests(); }

  void SetUp() override {
    // The skip leaves SetUp before the base class has set anything up. googletest still calls
    // TearDown afterwards, which is why that one checks m_server first.
    if (const QString reason = lumora::test::webEngineBlockedReason(); !reason.isEmpty()) {
      GTEST_SKIP() << reason.toStdString();
    }
    BoxesFixture::SetUp();
    m_site = std::make_unique<lumora::test::FakeVideoEmbedSite>(videoSeconds());
    DeploymentSettings site;
    site.videoSiteEmbedHost = m_site->origin();
    // The callback runs when a page is requested, not here, so a second load picks up the position
    // stored during the first.
    m_server = std::make_unique<YtPageServer>(ytEmbedOrigin(site), [this] {
      return YtPageState{.videoId = "dQw4w9WgXcQ",
                         .startSecond = YtPositionStore::resumeSeconds(YtPositionStore::key(kChapter, 0)),
                         .quality = "default"};
    });
    ASSERT_TRUE(m_server->start());
    m_window.resize(640, 360);
    m_view = m_plugin.createWebView(&m_window);
    m_view->resize(640, 360);
    YtPlayerBridge::attach(*m_view, m_server->origin(),
                           {.positionKey = [] { return YtPositionStore::key(kChapter, 0); },
                            .onPos = [this](const YtPosReport& r) { m_positions << r; },
                            .onState = [this](int s) { m_states << s; },
                            .onEnded = [this] { ++m_ended; }});
    m_window.show();
  }
  void TearDown() override {
    if (!m_server) return;
    // The view goes first, while the server it loads from and the lists its callbacks write to
    // still exist.
    delete m_view;
    m_server.reset();
    BoxesFixture::TearDown();
  }

  virtual int videoSeconds() const { return 3; }

  std::unique_ptr<lumora::test::FakeVideoEmbedSite> m_site;
  plugins::HtmlWebviewPlugin m_plugin;
  QWidget m_window;
  engine::WebView* m_view = nullptr;
  std::unique_ptr<YtPageServer> m_server;
  QList<YtPosReport> m_positions;
  QList<int> m_states;
  int m_ended = 0;
};

TEST_F(YtPlayerEngineTest, ReportsPositionsAndStatesAndEachPageLoadsEndOnce) {
  ASSERT_TRUE(m_view->loadUrl(m_server->nextPageAddress()));
  ASSERT_TRUE(lumora::test::spinUntil([&] { return m_ended == 1; }, 30000))
      << m_positions.size() << " positions, " << m_states.size() << " states";
  ASSERT_FALSE(m_positions.isEmpty());
  EXPECT_EQ(m_positions.last().seconds, 3);
  EXPECT_EQ(m_positions.last().duration, 3);
  EXPECT_TRUE(m_states.contains(1));
  // State 0 arrives twice but m_ended stays at 1, so the repeat is dropped on the way to onEnded
  // and not in the state reports.
  EXPECT_EQ(m_states.count(0), 2) << "the player reports its end twice";
  // The condition is never true, so this runs the event loop for the full 500 ms. Without it a
  // late second end would go unnoticed by the next check.
  lumora::test::spinUntil([] { return false; }, 500);
  EXPECT_EQ(m_ended, 1) << "one end per page load";
  EXPECT_EQ(settings().get(YtPositionStore::key(kChapter, 0)).toInt(), 3);
  ASSERT_EQ(m_site->embedLoads().size(), 1);
  const QUrlQuery first = m_site->embedLoads().first().query;
  // Nothing was stored before the first load, so the resume second is 0; the 3 stored by that load
  // becomes the start of the next one.
  EXPECT_EQ(first.queryItemValue("start"), "0");
  EXPECT_EQ(first.queryItemValue("origin"), m_server->origin().toString());
  EXPECT_EQ(m_site->embedLoads().first().path, "/embed/dQw4w9WgXcQ");

  // A reload starts at the stored second and its end is reported again.
  ASSERT_TRUE(m_view->loadUrl(m_server->nextPageAddress()));
  ASSERT_TRUE(lumora::test::spinUntil([&] { return m_ended == 2; }, 30000));
  ASSERT_EQ(m_site->embedLoads().size(), 2);
  EXPECT_EQ(m_site->embedLoads().last().query.queryItemValue("start"), "3");
}

// A video long enough to be paused, sought and set while it plays.
class YtPlayerLongVideoTest : public YtPlayerEngineTest {
 protected:
  int videoSeconds() const override { return 6000; }
};

TEST_F(YtPlayerLongVideoTest, TheHostsScriptsReachThePlayerAndThePageStaysOnItsOrigin) {
  QSignalSpy finished(m_view, &engine::WebView::loadFinished);
  ASSERT_TRUE(m_view->loadUrl(m_server->nextPageAddress()));
  // The scripts do nothing when the page has not defined its functions yet, so sending them before
  // the player reports state 1 could lose them silently.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return m_states.contains(1); }, 30000));
  m_view->runJavaScript(ytPauseScript());
  m_view->runJavaScript(ytVolumeScript(30));
  m_view->runJavaScript(ytSeekScript(1.2));
  // The commands are looked for in any order. The seek to 1.2 shows up as 1 because the script
  // rounds to whole seconds.
  ASSERT_TRUE(lumora::test::spinUntil(
      [&] {
        const QStringList c = m_site->commands();
        return c.contains("pauseVideo") && c.contains("setVolume:[30]") && c.contains("seekTo:[1,true]");
      },
      15000))
      << m_site->commands().join(' ').toStdString();
  ASSERT_TRUE(lumora::test::spinUntil([&] { return m_states.contains(2); }, 10000));
  lumora::test::spinUntil([] { return false; }, 500);
  EXPECT_FALSE(lumora::test::savePicture(m_window, "online_player_page_paused").isEmpty());

  // The site itself may load inside the frame, never as the page.
  const QUrl page = m_view->url();
  EXPECT_FALSE(m_view->loadUrl(QUrl(m_site->origin() + "/embed/dQw4w9WgXcQ")));
  // The same move tried from inside the page, which does not pass through the host's loadUrl call.
  // The address must be unchanged after the wait, and the site's load count must still be 1.
  m_view->runJavaScript(QStringLiteral("location.href = '%1/embed/dQw4w9WgXcQ';").arg(m_site->origin()));
  lumora::test::spinUntil([] { return false; }, 1500);
  EXPECT_EQ(m_view->url(), page);
  EXPECT_EQ(m_site->embedLoads().size(), 1);
}

}  // namespace
