// Pictures of the homework screen (empty, generating, and a set with two tasks ticked) in both languages at 1280x720 and
// on the smart board's 1920x1080, for a person to look at; each is checked for cut text too.
#include "../homework_page_fixture.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

using namespace homework_test;

class HomeworkScreens : public HomeworkPageTest {
 protected:
  void SetUp() override {
    HomeworkPageTest::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
};

}  // namespace

TEST_F(HomeworkScreens, Pictures) {
  forEachScreenShot([&](const ScreenShot& shot) {
    settings().remove("homework_today");
    read(selectedChapterProvider).select(std::nullopt);
    // A page made afresh for each picture.
    if (router) openRoute("/settings", shot.windowSize());
    HomeworkPage* page = openHomework(shot.windowSize());
    takeScreenShot(*window, "homework_empty", shot);
    selectChapter();
    drainEvents();
    page->generate();
    // The waiting view lasts until the next turn of the event loop: pictured before it.
    EXPECT_EQ(cutTexts(&*window), QStringList());
    EXPECT_FALSE(savePicture(*window, "homework_generating_" + shot.suffix()).isEmpty());
    drainEvents();
    tick(page, 0);
    tick(page, 3);
    takeScreenShot(*window, "homework_set", shot);
  });
}
