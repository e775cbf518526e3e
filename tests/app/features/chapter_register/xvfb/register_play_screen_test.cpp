// The register's player page playing a two-part chapter with libmpv drawing into its OpenGL output, for a
// person to look at.
#include "features/chapter_register/presentation/register_video_play_page.h"
#include "features/smart_board/presentation/widgets/offline_video/offline_video_player.h"
#include "kit/router.h"
#include "plugins/media_video/mpv_video_output.h"
#include "support/app_test_device.h"
#include "support/screen_shots.h"
#include "support/screen_video.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

using lumora::test::drainEvents;
using lumora::test::spinUntil;

namespace {

class RegisterPlayScreenTest : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    AppTestDevice::SetUp();
  }
  std::vector<kit::Override> extraOverrides() override {
    if (!m_registered) {
      m_registered = true;
      lumora::test::registerScreenVideoPlugins(m_registry);
    }
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry))};
  }
  void TearDown() override {
    m_window.reset();
    m_router.reset();
    drainEvents();
    if (container) AppTestDevice::TearDown();
  }

  engine::PluginRegistry m_registry;
  bool m_registered = false;
  std::shared_ptr<kit::AppRouter> m_router;
  std::unique_ptr<QWidget> m_window;
};

TEST_F(RegisterPlayScreenTest, PlaysAChapterOfTheGridWithItsSteps) {
  const QString folder = lumora::test::freshDir("content/Class 8/Science/Light_and_Shadow");
  const QString one = lumora::test::makeScreenClip(folder + "/1.mp4", "testsrc2");
  const QString two = lumora::test::makeScreenClip(folder + "/2.mp4", "smptebars");
  ASSERT_FALSE(one.isEmpty()) << "ffmpeg could not make the clips";
  const QList<ChapterContent> grid{
      ChapterContent{"Class 8", "Science", "Chapter_1_Food", folder, {one}},
      ChapterContent{"Class 8", "Science", "Chapter_2_Light_and_Shadow", folder, {one, two}},
      ChapterContent{"Class 8", "Science", "Chapter_3_Motion", folder, {two}},
  };
  lumora::test::forEachScreenShot([&](const lumora::test::ScreenShot& shot) {
    // Pushed in a router, as from a register tile: the app bar shows on a routed location only.
    kit::RouterConfig config;
    config.routes.push_back(kit::Route{.path = "/", .builder = [](const kit::RouterState&) { return new QWidget; }});
    config.routes.push_back(kit::Route{.path = "/register_video_play", .builder = [this](const kit::RouterState& s) -> QWidget* {
                                         return RegisterVideoPlayPage::fromRoute(*container, s);
                                       }});
    m_router = std::make_shared<kit::AppRouter>(std::move(config));
    m_router->setAnimationsEnabled(false);
    m_window = lumora::test::showInWindow(m_router->view(), shot.windowSize().width(), shot.windowSize().height());
    m_router->push("/register_video_play", RegisterVideoPlayPage::extraFor(grid, 1, false));
    drainEvents();
    auto* page = qobject_cast<RegisterVideoPlayPage*>(m_router->currentPage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(spinUntil([&] { return page->findChild<OfflineVideoPlayer*>() != nullptr; }, 5000));
    auto* player = page->findChild<OfflineVideoPlayer*>();
    ASSERT_TRUE(spinUntil([&] { return player->isReady(); }, 10000)) << player->message().value_or("").toStdString();
    player->startFromVeil();
    ASSERT_TRUE(spinUntil([&] { return player->mediaPlayer()->position() > 1.0; }, 20000));
    player->mediaPlayer()->pause();
    auto* surface = page->findChild<plugins::MpvVideoSurface*>();
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(spinUntil([&] { return surface->hasRenderContext(); }, 5000));
    drainEvents(20);
    EXPECT_EQ(page->title(), "Science · Chapter 2 Light and Shadow");
    EXPECT_FALSE(lumora::test::savePicture(*m_window, "chapter_register/register_play_" + shot.suffix()).isEmpty());
    m_window.reset();
    m_router.reset();
    drainEvents();
  });
}

}  // namespace
