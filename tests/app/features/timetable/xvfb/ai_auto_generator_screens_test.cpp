// Pictures of the generator page's three tabs, its three dialogs and a result with notes, in both
// languages at 1280x720 and on the smart board's 1920x1080, for a person to look at (set
// LUMORA_SCREENS_DIR to keep them); each is checked for cut text too.
#include "../generator_page_fixture.h"
#include "support/cut_text.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>

namespace {

using namespace generator_page_test;

class GeneratorScreens : public GeneratorPageTest {
 protected:
  void SetUp() override {
    GeneratorPageTest::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }

  void picture(QWidget& shown, const QString& name, const ScreenShot& shot) {
    takeScreenShot(shown, "timetable_generator/" + name, shot);
  }

  void pictureDialog(const QString& name, const ScreenShot& shot) {
    AppDialog* d = dialog(name);
    ASSERT_TRUE(d) << name.toStdString();
    picture(*d, "dialog_" + name, shot);
    d->reject();
    drainEvents();
  }
};

TEST_F(GeneratorScreens, TabsDialogsAndAResultWithNotes) {
  store(TeacherRosterNotifier::_key("school_001"),
        R"([{"staffId":"s1","name":"Asha Verma","subjects":["Maths","Science"]},)"
        R"({"staffId":"s2","name":"रवि कुमार","subjects":["हिंदी","Sanskrit"]},)"
        R"({"staffId":"","name":"Meena","subjects":[]}])");
  storeLoad("Class_8", R"([{"subject":"Maths","periodsPerWeek":6},{"subject":"English","periodsPerWeek":6},)"
                       R"({"subject":"Science","periodsPerWeek":6},{"subject":"हिंदी","periodsPerWeek":6},)"
                       R"({"subject":"Computer Science","periodsPerWeek":2}])");
  forEachScreenShot([&](const ScreenShot& shot) {
    // A page of its own each time: no result held from the last pictures.
    AiAutoGeneratorPage* page = openRoute(shot.windowSize());
    ASSERT_TRUE(page);
    const kit::LocalDateTime day(2026, 3, 10);
    container->read(approvedLeavesProvider)
        .setState({StaffLeave{"Asha Verma", day, day, "", LeaveStatus::approved},
                   StaffLeave{"Meena", day, day, "", LeaveStatus::approved}});

    showTab(page, AiAutoGeneratorPage::teachersTab);
    picture(*window, "teachers", shot);
    child<IconButton>(page, "generatorAddTeacher")->click();
    pictureDialog("addTeacher", shot);
    child<ChoiceChip>(page->teacherCards()[0], "generatorAddSubjectChip")->click();
    pictureDialog("addSubject", shot);

    showTab(page, AiAutoGeneratorPage::requirementsTab);
    picture(*window, "subject_load", shot);
    child<AppButton>(page, "generatorAddRequirement")->button()->click();
    pictureDialog("addRequirement", shot);

    showTab(page, AiAutoGeneratorPage::generateTab);
    page->classChip("Class_10")->click();
    picture(*window, "generate", shot);
    page->generateButton()->click();
    picture(*window, "result", shot);
  });
}

}  // namespace
