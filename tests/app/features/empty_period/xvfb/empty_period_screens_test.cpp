// Pictures of the empty-period screen (the grid and an open session beside the chat) in both languages at
// 1280x720 and on the smart board's 1920x1080, for a person to look at; each is checked for cut text too.
#include "../empty_period_fixture.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

using namespace empty_period_test;

class EmptyPeriodScreens : public EmptyPeriodPageTest {
 protected:
  void SetUp() override {
    EmptyPeriodPageTest::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
};

}  // namespace

TEST_F(EmptyPeriodScreens, Pictures) {
  forEachScreenShot([&](const ScreenShot& shot) {
    if (router) openRoute("/settings", shot.windowSize());
    EmptyPeriodPage* page = openEmptyPeriod(shot.windowSize());
    takeScreenShot(*window, "empty_period_grid", shot);
    page->open(EmptyPeriodSession::science);
    takeScreenShot(*window, "empty_period_session", shot);
  });
}
