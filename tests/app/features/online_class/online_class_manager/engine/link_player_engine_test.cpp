// The link player on the real browser engine: its loopback page loads the site's player (a fake one
// on loopback) for the link's id. Needs software rendering and no AddressSanitizer checks the engine
// trips.
#include "features/online_class/presentation/fullscreen_youtube.h"
#include "plugins/html_webview/html_webview_plugin.h"
#include "plugins/html_webview/web_engine_test_env.h"

#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "support/app_test_device.h"
#include "support/fake_video_embed_site.h"
#include "support/test_util.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Opens the link player for a bare id on the real engine and checks the request that reaches the
// fake site: the id in the path, and autoplay, fs and the page's own loopback origin in the query.
// SetUp puts the fake site's address into the deployment and registers the web view plugin before
// the base fixture starts, and the registry reaches the player through a provider override.
// TearDown deletes the player and drains events while the base fixture is still up.
class LinkPlayerOnEngine : public lumora::test::AppTestDevice {
 protected:
  static void SetUpTestSuite() { lumora::test::prepareWebEngineForTests(); }

  void SetUp() override {
    if (const QString reason = lumora::test::webEngineBlockedReason(); !reason.isEmpty()) {
      GTEST_SKIP() << reason.toStdString();
    }
    m_site = std::make_unique<lumora::test::FakeVideoEmbedSite>(600);
    deployment.videoSiteEmbedHost = m_site->origin();
    RegisterHtmlWebviewPlugin(m_registry.registrarForPlugin("html_webview"));
    AppTestDevice::SetUp();
    m_window.resize(1000, 600);
    m_window.show();
  }
  void TearDown() override {
    // After a skip in SetUp gtest still calls TearDown. No site means the base SetUp never ran, so
    // its TearDown must not run either.
    if (!m_site) return;
    delete m_player;
    lumora::test::drainEvents();
    AppTestDevice::TearDown();
  }
  std::vector<kit::Override> extraOverrides() override {
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry))};
  }

  std::unique_ptr<lumora::test::FakeVideoEmbedSite> m_site;
  engine::PluginRegistry m_registry;
  QWidget m_window;
  QPointer<FullscreenYoutube> m_player;
};

TEST_F(LinkPlayerOnEngine, ABareIdLoadsTheSitesPlayerFromTheLoopbackPage) {
  m_player = openFullscreenYoutube(&m_window, *container, "dQw4w9WgXcQ");
  ASSERT_NE(m_player, nullptr);
  ASSERT_TRUE(m_player->isReady());
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !m_site->embedLoads().isEmpty(); }, 30000));
  const lumora::test::HttpRequestRecord load = m_site->embedLoads().first();
  EXPECT_EQ(load.path, "/embed/dQw4w9WgXcQ");
  EXPECT_EQ(load.query.queryItemValue("autoplay"), "1");
  EXPECT_EQ(load.query.queryItemValue("fs"), "1");
  EXPECT_EQ(load.query.queryItemValue("origin"), "http://127.0.0.1:" + QString::number(m_player->pageAddress().port()));
  // The condition never holds, so this only keeps events running for the whole wait, giving the
  // page time to draw before the picture.
  lumora::test::spinUntil([] { return false; }, 1500);
  EXPECT_FALSE(lumora::test::savePicture(m_window, "online_link_player_engine").isEmpty());
}

}  // namespace
