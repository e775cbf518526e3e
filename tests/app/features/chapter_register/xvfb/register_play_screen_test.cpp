// The register's player page playing a two-part chapter with libmpv drawing into its OpenGL output, for a
// person to look at.
#include "features/chapter_register/presentation/register_video_play_page.h"
#include "features/smart_board/presentation/widgets/offline_video/offline_video_player.h"
#include "support/screen_shots.h"
#include "support/screen_video_device.h"

#include <gtest/gtest.h>

using lumora::test::drainEvents;
using lumora::test::spinUntil;

namespace {

class RegisterPlayScreenTest : public lumora::test::ScreenVideoDevice {};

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
    routed.open(
        "/register_video_play",
        [this](const kit::RouterState& s) -> QWidget* {
          return RegisterVideoPlayPage::fromRoute(*container, s);
        },
        shot.windowSize(), RegisterVideoPlayPage::extraFor(grid, 1, false));
    auto* page = qobject_cast<RegisterVideoPlayPage*>(routed.router()->currentPage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(spinUntil([&] { return page->findChild<OfflineVideoPlayer*>() != nullptr; }, 5000));
    ASSERT_TRUE(lumora::test::playsIntoPicture(*page->findChild<OfflineVideoPlayer*>(), *page));
    drainEvents(20);
    EXPECT_EQ(page->title(), "Science · Chapter 2 Light and Shadow");
    EXPECT_FALSE(
        lumora::test::savePicture(*routed.window(), "chapter_register/register_play_" + shot.suffix())
            .isEmpty());
    routed.close();
  });
}

}  // namespace
