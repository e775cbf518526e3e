// The board's app bar with all of its chips, for a person to look at.
#include "../board_fixture.h"

#include "support/screen_shots.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace board_test;

namespace {

class SmartBoardAppBarScreenTest : public BoardFixture {
 protected:
  // The skip returns before the base SetUp, so no container is made under the offscreen platform.
  void SetUp() override {
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    BoardFixture::SetUp();
  }
  // TearDown also runs after a skipped SetUp, and the container check keeps the base from taking
  // down what was not set up.
  void TearDown() override {
    if (container) BoardFixture::TearDown();
  }
};

TEST_F(SmartBoardAppBarScreenTest, TheChipsWithTheVoiceChip) {
  setScanned({folderChapter("Light")});
  forEachScreenShot([&](const ScreenShot& shot) {
    SmartBoardPage* page = openBoard(shot.windowSize());
    ASSERT_TRUE(page);
    drainEvents(10);
    EXPECT_FALSE(savePicture(*page->appBar(), "smart_board_app_bar_" + shot.suffix()).isEmpty());
    // Each shot opens its own board, so the old window and router go first.
    window.reset();
    router.reset();
    drainEvents();
  });
}

}  // namespace
