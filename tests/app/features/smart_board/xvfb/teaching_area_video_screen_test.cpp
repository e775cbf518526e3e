// The teaching area playing a two-part chapter with libmpv drawing into its OpenGL output, for a person
// to look at.
#include "../board_fixture.h"

#include "core/platform/app_plugins.h"
#include "core/ui/ui_scale.h"
#include "engine/plugin_registry.h"
#include "features/smart_board/presentation/pages/smart_board/teaching_area.h"
#include "features/smart_board/presentation/providers/smart_board_cells.h"
#include "features/smart_board/presentation/widgets/offline_video/offline_video_player.h"
#include "plugins/media_video/mpv_video_output.h"
#include "support/screen_video.h"

#include <QDir>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace board_test;

namespace {

// Builds the teaching area alone, without the board page or a router, over the plugins registered
// for on-screen video.
class TeachingAreaVideoScreenTest : public BoardFixture {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    BoardFixture::SetUp();
  }
  // The flag keeps the plugins from being registered twice should this be called again. AppPlugins
  // receives only the address of m_registry, so the registry stays a fixture member and must
  // outlive the container that uses it.
  std::vector<kit::Override> extraOverrides() override {
    if (!m_registered) {
      m_registered = true;
      lumora::test::registerScreenVideoPlugins(m_registry);
    }
    return {platformScreenProvider.overrideWithValue(screen),
            appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry))};
  }
  void TearDown() override {
    // The area was built on *container and must be gone before the base takes the container down.
    // After a skip both are null.
    m_area.reset();
    if (container) BoardFixture::TearDown();
  }

  engine::PluginRegistry m_registry;
  bool m_registered = false;
  std::unique_ptr<QWidget> m_area;
};

TEST_F(TeachingAreaVideoScreenTest, PlaysATwoPartChapterUnderItsTabs) {
  const QString folder = lumora::test::freshDir("content/Class_8/Science/Light_and_Shadow");
  const QString one = lumora::test::makeScreenClip(folder + "/1.mp4", "testsrc2");
  const QString two = lumora::test::makeScreenClip(folder + "/2.mp4", "smptebars");
  ASSERT_FALSE(one.isEmpty()) << "ffmpeg could not make the clips";
  // Two clips make two parts, which the badge "Part 1/2" later confirms.
  ChapterContent chapter{"Class_8", "Science", "Light_and_Shadow", folder, {one, two}};
  chapter.summary = "Light travels in straight lines; an object in its way casts a shadow.";
  setScanned({chapter});
  // The kind and the selection are set before any TeachingArea exists, so each one starts out with
  // this chapter.
  read(sbContentKindProvider).setState(ContentKind::video);
  read(selectedChapterProvider).select(chapter);

  struct Shot {
    bool hindi;
    bool board;
  };
  // Four rounds, Hindi and English in standard mode and then both in board mode. Each round builds
  // a new area.
  for (const Shot shot : {Shot{true, false}, Shot{false, false}, Shot{true, true}, Shot{false, true}}) {
    SCOPED_TRACE(std::string(shot.hindi ? "hi" : "en") + (shot.board ? " board" : ""));
    AppLocale::setHindi(shot.hindi);
    // Awaited before the area is built, so that its widgets are made at the board's scale.
    if (shot.board) await(UiScale::setMode(UiDisplayMode::smartBoard));
    m_area = shot.board ? showInWindow(new TeachingArea(*container), 1920, 1080)
                        : showInWindow(new TeachingArea(*container), 1280, 720);
    drainEvents();
    auto* player = m_area->findChild<OfflineVideoPlayer*>();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->isReady()) << player->message().value_or("").toStdString();
    player->startFromVeil();
    // A position past 0.3 s shows that playback is really moving. The pause then holds the picture
    // still while it is saved.
    ASSERT_TRUE(spinUntil([&] { return player->mediaPlayer()->position() > 0.3; }, 20000));
    player->mediaPlayer()->pause();
    auto* surface = m_area->findChild<plugins::MpvVideoSurface*>();
    ASSERT_NE(surface, nullptr);
    // Without a render context the surface could not draw the video, so the picture would prove
    // nothing.
    EXPECT_TRUE(spinUntil([&] { return surface->hasRenderContext(); }, 5000));
    drainEvents(20);
    EXPECT_EQ(player->partBadgeText(), shot.hindi ? "भाग 1/2" : "Part 1/2");
    // The names end in hi, en, hi_board and en_board, so no round overwrites another's picture.
    const QString name = QString("smart_board/teaching_area_video_") + (shot.hindi ? "hi" : "en") +
                         (shot.board ? "_board" : "");
    EXPECT_FALSE(savePicture(*m_area, name).isEmpty());
    // The area goes before the scale changes back. Only board rounds set the mode, so they also
    // undo it.
    m_area.reset();
    if (shot.board) await(UiScale::setMode(UiDisplayMode::standard));
  }
}

}  // namespace
