// Pictures of the builder's bar with the three export actions, the spinner in their place while the
// print dialog is open, and the teacher-wise print dialog, in both languages at 1280x720 and on the
// smart board's 1920x1080 (set LUMORA_SCREENS_DIR to keep them); each is checked for cut text too.
#include "core/navigation/app_bar_actions.h"
#include "shared/widgets/text_field.h"

#include "../timetable_export_fixture.h"
#include "support/cut_text.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>

namespace {

using namespace timetable_builder_test;

class TimetableExportScreens : public TimetableExportFixture {
 protected:
  void SetUp() override {
    TimetableExportFixture::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
  // The top of the window: the app bar with its actions and the tabs under it.
  void bar(const QString& name, const ScreenShot& shot) {
    drainEvents(10);
    EXPECT_EQ(settledCutTexts(window.get()), QStringList()) << name.toStdString();
    const int height = shot.board ? 200 : 140;
    EXPECT_FALSE(savePicture(window->grab(QRect(0, 0, window->width(), height)),
                             "timetable/" + name + "_" + shot.suffix())
                     .isEmpty());
  }
};

TEST_F(TimetableExportScreens, BarSpinnerAndTeacherDialog) {
  forEachScreenShot([&](const ScreenShot& shot) {
    if (window) window->resize(shot.windowSize());
    AutoTimetableBuilderPage* page = open(UserRole::principal, shot.windowSize());
    ASSERT_TRUE(page);
    bar("export_bar", shot);

    click(page->printButton());
    spinUntil([this] { return printer->isOpen(); }, 10000);
    ASSERT_TRUE(page->busy());
    bar("export_busy", shot);
    printer->close(false);
    drainEvents();

    click(page->teacherPrintButton());
    AppDialog* d = dialog("teacherPrint");
    ASSERT_TRUE(d);
    d->findChild<QLineEdit*>("teacherPrintName")->setText("Mrs. Sunita Sharma");
    drainEvents(10);
    EXPECT_EQ(settledCutTexts(d), QStringList());
    EXPECT_FALSE(savePicture(*d, "timetable/teacher_print_dialog_" + shot.suffix()).isEmpty());
    closeDialogs();
  });
}

}  // namespace
