// Pictures of the register screen (the current month being marked, a past month, a class without
// students) in both languages at 1280x720 and on the smart board's 1920x1080, for a person to look at;
// each is checked for cut text too.
#include "../register_page_fixture.h"
#include "support/cut_text.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

using namespace attendance_test;

class RegisterScreens : public RegisterPageDevice {
 protected:
  void SetUp() override {
    RegisterPageDevice::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
  void picture(const QString& name, const ScreenShot& shot) {
    // The buttons' widths ease in on the clock.
    for (int i = 0; i < 30; ++i) {
      clock.clock.advance(std::chrono::milliseconds(100));
      drainEvents(2);
    }
    EXPECT_EQ(settledCutTexts(window.get()), QStringList()) << name.toStdString();
    EXPECT_FALSE(savePicture(*window, "attendance_register/" + name + "_" + shot.suffix()).isEmpty());
  }
};

TEST_F(RegisterScreens, CurrentPastAndEmpty) {
  cacheClass(12);
  storeDay(3, R"({"c01":0,"c02":1,"c03":2,"c04":3,"c05":4,"c06":5,"c07":0,"c08":0})");
  storeDay(4, R"({"c01":0,"c02":0,"c03":0,"c04":1,"c05":0,"c06":0,"c07":0,"c08":0})");
  storeDay(5, R"({"c01":0,"c02":1,"c03":0})");
  storeDay(14, R"({"c01":0,"c02":1,"c03":3})", 2);
  forEachScreenShot([&](const ScreenShot& shot) {
    container->invalidate(attendanceRegisterProvider);
    PhysicalAttendanceRegisterPage* page = openRegister(shot.windowSize());
    ASSERT_TRUE(page);
    picture("current", shot);
    page->stepMonth(-1);
    picture("past", shot);
    read(attendanceRegisterProvider).setClass("Class_8", ClassRoster{});
    picture("empty", shot);
  });
}

}  // namespace
