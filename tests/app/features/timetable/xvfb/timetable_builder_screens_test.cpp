// Pictures of the timetable builder's two tabs, the slot sheet, the magic build dialog and the time
// picker, in both languages at 1280x720 and on the smart board's 1920x1080, for a person to look at (set
// LUMORA_SCREENS_DIR to keep them); each is checked for cut text too.
#include "features/timetable/presentation/pages/timetable_builder/add_slot_sheet.h"
#include "features/timetable/presentation/pages/timetable_builder/syllabus_panel.h"
#include "shared/widgets/app_button.h"
#include "features/timetable/presentation/pages/timetable_builder/slot_list.h"
#include "features/timetable/presentation/pages/timetable_builder/slot_tile.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/page_column.h"

#include "../timetable_builder_fixture.h"
#include "features/timetable/data/generator_inputs.h"
#include "support/cut_text.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QGuiApplication>
#include <QTabBar>

namespace {

using namespace timetable_builder_test;

class TimetableBuilderScreens : public TimetableBuilderFixture {
 protected:
  void SetUp() override {
    TimetableBuilderFixture::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }

  void picture(QWidget& shown, const QString& name, const ScreenShot& shot) {
    drainEvents(10);
    EXPECT_EQ(settledCutTexts(&shown), QStringList()) << name.toStdString();
    EXPECT_FALSE(savePicture(shown, "timetable/" + name + "_" + shot.suffix()).isEmpty());
  }
};

TEST_F(TimetableBuilderScreens, TabsSheetMagicBuildAndTimePicker) {
  QList<ChapterContent> found;
  for (int i = 1; i <= 6; ++i) {
    found << ChapterContent{.className = "Class_8",
                            .subject = i % 2 ? "Maths" : "Science",
                            .chapterName = QStringLiteral("Chapter %1").arg(i),
                            .chapterPath = QStringLiteral("C:/content/Class_8/Subject/Chapter %1").arg(i)};
  }
  read(contentScanProvider)
      .setState(ScanState{ScanStatus::done, found, std::nullopt, QStringLiteral("C:/TESSARO_CONTENT")});
  // A day with a named teacher, a room, a games period and an exam beside the default week's kinds.
  QList<Period> monday = {
      timedPeriod(1, "Assembly", 8, 0, 8, 20), timedPeriod(2, "Hindi", 8, 20, 9, 5),
      timedPeriod(3, "Maths", 9, 5, 9, 50),    timedPeriod(4, "Break", 9, 50, 10, 10),
      timedPeriod(5, "Games", 10, 10, 10, 55), timedPeriod(6, "Unit Test", 10, 55, 11, 40),
      timedPeriod(7, "Lunch", 11, 40, 12, 10), timedPeriod(8, "English", 12, 10, 12, 55)};
  monday[0].isAssembly = true;
  monday[2].teacherName = "Mrs. Sunita Sharma";
  monday[2].room = "Room 12";
  monday[3].isBreak = true;
  monday[4].isGame = true;
  monday[5].isExam = true;
  monday[6].isBreak = true;
  storeWeek("Class_8", {{0, monday}});
  bool plannedOnce = false;
  forEachScreenShot([&](const ScreenShot& shot) {
    if (window) window->resize(shot.windowSize());
    AutoTimetableBuilderPage* page = open(UserRole::teacher, shot.windowSize());
    ASSERT_TRUE(page);
    if (!plannedOnce) {
      plannedOnce = true;
      SyllabusNotifier& plan = read(syllabusProvider);
      ASSERT_EQ(plan.generateSchedule(), std::nullopt);
      plan.markCompleted(plan.state().chapters[0].chapterPath);
      plan.markCompleted(plan.state().chapters[1].chapterPath);
      // The school's teachers, offered under the teacher's name in the sheet.
      for (const char* name : {"Mrs. Sunita Sharma", "श्री रमेश वर्मा", "Mr. Iyer"})
        ASSERT_EQ(read(teacherRosterProvider).addTeacher(QString::fromUtf8(name)), std::nullopt);
      drainEvents();
    }
    picture(*window, "builder", shot);
    // Scrolled to its end: the add buttons, the days and the save button.
    auto* day = page->findChild<PageColumn*>("timetableDay");
    ASSERT_TRUE(day);
    day->ensureWidgetVisible(page->saveButton());
    picture(*window, "builder_end", shot);

    page->tabBar()->setCurrentIndex(1);
    picture(*window, "syllabus", shot);
    page->tabBar()->setCurrentIndex(0);

    page->slotList()->tiles()[2]->click();  // the named teacher's lesson
    drainEvents(10);
    AddSlotSheet* sheet = nullptr;
    for (AddSlotSheet* open : window->findChildren<AddSlotSheet*>()) {
      if (open->isVisible()) sheet = open;
    }
    ASSERT_TRUE(sheet);
    // Once it has slid into place: its slide is its own animation.
    spinUntil([sheet] {
      auto* slide = sheet->findChild<QAbstractAnimation*>();
      return !slide || slide->state() != QAbstractAnimation::Running;
    });
    ASSERT_TRUE(spinUntil([sheet] { return sheet->showsTeacherChoice(); }));
    picture(*window, "slot_sheet", shot);
    sheet->dismiss();
    drainEvents(10);

    click(page->templateChips()[0]);
    AppDialog* magic = dialog("magicBuild");
    ASSERT_TRUE(magic);
    picture(*magic, "magic_build", shot);
    qobject_cast<QWidget*>(magic->content())->findChild<AppButton*>("magicStart")->button()->click();
    drainEvents();
    AppDialog* picker = dialog("timePicker");
    ASSERT_TRUE(picker);
    picture(*picker, "time_picker", shot);
    closeDialogs();
    closeDialogs();
  });
}

}  // namespace
