// The embedded online player on the real browser engine, against the fake embedded player on
// loopback. Needs a display with software rendering (offscreen, or Xvfb for a picture) and no
// AddressSanitizer checks the engine trips.
#include "features/online_class/presentation/online_youtube_player.h"
#include "plugins/html_webview/html_webview_plugin.h"
#include "plugins/html_webview/web_engine_test_env.h"

#include "core/network/network_info.h"
#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "engine/plugins/html_webview.h"
#include "features/online_class/data/online_class_link_service.h"
#include "support/app_test_device.h"
#include "support/fake_video_embed_site.h"
#include "support/test_util.h"
#include "support/window_util.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Plays a chapter's saved link on the real engine, from the link service through the player's page
// to the fake site, and then turns the pen on to check the still picture and the pause. The site's
// address, the plugin and the overrides are in place before the player is built. Position and
// playing state come back from the page, so the test waits for them with a time limit.
class OnlinePlayerOnEngine : public lumora::test::AppTestDevice {
 protected:
  static void SetUpTestSuite() { lumora::test::prepareWebEngineForTests(); }

  void SetUp() override {
    if (const QString reason = lumora::test::webEngineBlockedReason(); !reason.isEmpty()) {
      GTEST_SKIP() << reason.toStdString();
    }
    m_site = std::make_unique<lumora::test::FakeVideoEmbedSite>(6000);
    deployment.videoSiteEmbedHost = m_site->origin();
    RegisterHtmlWebviewPlugin(m_registry.registrarForPlugin("html_webview"));
    AppTestDevice::SetUp();
    m_window.resize(1000, 600);
    m_window.show();
  }
  void TearDown() override {
    // The site is missing only when SetUp skipped. The base fixture was not started then and must
    // not be taken down.
    if (!m_site) return;
    delete m_player;
    lumora::test::drainEvents();
    AppTestDevice::TearDown();
  }
  // The connectivity notifier never gets a value. The player counts that as online, so the result
  // does not hang on the machine's own network state.
  std::vector<kit::Override> extraOverrides() override {
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry)),
            connectivityStreamProvider.overrideWithValue(std::make_shared<kit::AsyncNotifier<bool>>())};
  }

  std::unique_ptr<lumora::test::FakeVideoEmbedSite> m_site;
  engine::PluginRegistry m_registry;
  QWidget m_window;
  QPointer<OnlineYoutubePlayer> m_player;
};

// Whether an image holds more than one colour.
bool showsSomething(const QImage& image) {
  if (image.isNull()) return false;
  const QRgb first = image.pixel(0, 0);
  // Looks at each seventh pixel both ways: 143 by 86 reads for an image of 1000 by 600. Detail
  // finer than that can be missed.
  for (int y = 0; y < image.height(); y += 7)
    for (int x = 0; x < image.width(); x += 7)
      if (image.pixel(x, y) != first) return true;
  return false;
}

TEST_F(OnlinePlayerOnEngine, PlaysThePartAndThePenFreezesAPictureOfIt) {
  const ChapterContent chapter{.className = "Class 6", .subject = "Science", .chapterName = "Chapter 3"};
  read(onlineClassLinkServiceProvider).setLink(chapter.id(), 1, "https://youtu.be/dQw4w9WgXcQ");
  m_player = new OnlineYoutubePlayer(*container, chapter, {}, &m_window);
  m_player->resize(m_window.size());
  m_player->show();
  // A position of 20 needs the whole chain to work: the page loaded, the video running and its
  // reports arriving in the player.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return m_player->position() >= 20; }, 30000))
      << "position " << m_player->position();
  EXPECT_TRUE(m_player->isPlaying());
  // The page lifts its curtain as the video starts playing: a quarter-second fade, then it is gone.
  lumora::test::spinUntil([] { return false; }, 800);
  EXPECT_FALSE(lumora::test::savePicture(m_window, "online_player_engine").isEmpty());
  m_player->togglePen();
  EXPECT_TRUE(showsSomething(m_player->frozenFrame())) << "the still frame is a picture of the video";
  // The still frame is there as soon as togglePen() returns, but the pause command has to travel
  // through the page to the site, so it is waited for.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return m_site->commands().contains("pauseVideo"); }, 10000));
  EXPECT_FALSE(lumora::test::savePicture(m_window, "online_player_engine_pen").isEmpty());
}

}  // namespace
