// Pictures of the attendance screen (a roster being marked, the submitted day, the sample roster) in
// both languages at 1280x720 and on the smart board's 1920x1080, for a person to look at; each is
// checked for cut text too.
#include "features/attendance/presentation/attendance_page.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/common_primary_button.h"

#include "../attendance_page_fixture.h"
#include "support/cut_text.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

using namespace attendance_test;

class AttendanceScreens : public AttendancePageDevice {
 protected:
  void SetUp() override {
    AttendancePageDevice::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }

  void picture(const QString& name, const ScreenShot& shot) {
    drainEvents(10);
    EXPECT_EQ(settledCutTexts(window.get()), QStringList()) << name.toStdString();
    EXPECT_FALSE(savePicture(*window, "attendance/" + name + "_" + shot.suffix()).isEmpty());
  }
  static void tap(AttendancePage* page, const QString& id, const char* mark) {
    QWidget* row = page->findChild<QWidget*>("attendanceTile:" + id);
    ASSERT_TRUE(row);
    row->findChild<ChoiceChip*>(QString("attendanceMark:") + mark)->click();
    drainEvents();
  }
};

TEST_F(AttendanceScreens, RosterSubmittedAndSample) {
  cacheClass(12);
  forEachScreenShot([&](const ScreenShot& shot) {
    settings().remove("attendance_s1_Class_8_2025-03-05");
    container->invalidate(attendanceProvider);
    AttendancePage* page = open(shot.windowSize());
    ASSERT_TRUE(page);
    tap(page, "c02", "absent");
    tap(page, "c04", "late");
    tap(page, "c07", "medical");
    picture("roster", shot);
    page->submitButton()->click();
    ASSERT_TRUE(spinUntil([&] { return !page->submitButton()->isVisible(); }));
    EXPECT_TRUE(settleBackgroundWork());
    picture("submitted", shot);
    page->chooseClass("Class_10");
    drainEvents();
    picture("sample", shot);
    page->chooseClass("Class_8");
    drainEvents();
  });
}

// A school with students of its own: a class of it that has none shows no sample students.
TEST_F(AttendanceScreens, AnEmptyClassOfASchoolWithItsOwnRoster) {
  storeCloudStudent("k1", "Kiran Rao", "01", "Class_9");
  forEachScreenShot([&](const ScreenShot& shot) {
    AttendancePage* page = open(shot.windowSize());
    ASSERT_TRUE(page);
    EXPECT_FALSE(read(studentListProvider).isDemo);
    EXPECT_TRUE(page->findChild<QWidget*>("attendanceNoStudents"));
    EXPECT_FALSE(page->submitButton()->isVisible()) << "nothing to submit";
    picture("empty_class", shot);
  });
}

}  // namespace
