// Pictures of the calendar with its add dialog, the morning assembly (a step and an auto run) and the
// English teaching level page, in both languages at 1280x720 and on the smart board's 1920x1080, for a
// person to look at (set LUMORA_SCREENS_DIR to keep them); each is checked for cut text too.
#include "core/english_level/presentation/english_level_settings_page.h"
#include "features/calendar/domain/calendar_notifier.h"
#include "features/calendar/presentation/calendar_page.h"
#include "features/morning_assembly/presentation/morning_assembly_page.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/icon_button.h"

#include "../school_day_fixture.h"
#include "support/cut_text.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

using namespace school_day_test;

// Walks the app's router through the pages under test, once per screen shape, and saves a picture
// at the chosen moments. Data a test needs is stored before its first route opens. The first
// openRoute signs in and builds the router and window; later passes reuse both and at most resize,
// so dialogs and runs are closed before a pass ends. Each pass goes to another route first, so the
// page under test is entered again instead of being left over from the pass before.
class SchoolDayScreens : public SchoolDayTest {
 protected:
  void SetUp() override {
    // GTEST_SKIP leaves SetUp and skips the test body, but TearDown still runs, so the base has to
    // be set up before the platform is checked.
    SchoolDayTest::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }

  void picture(QWidget& shown, const QString& name, const ScreenShot& shot) {
    drainEvents(10);
    // A non-fatal check: the picture is saved even when text is cut, so the fault can be looked
    // at.
    EXPECT_EQ(settledCutTexts(&shown), QStringList()) << name.toStdString();
    EXPECT_FALSE(savePicture(shown, "school_day/" + name + "_" + shot.suffix()).isEmpty());
  }
};

}  // namespace

TEST_F(SchoolDayScreens, CalendarWithItsDialogs) {
  // The four events fall in March 2026, the month of the fixture's clock. The last has no titleHi,
  // so the Hindi pictures include an event with just one title.
  settings().put(
      CalendarNotifier::kKey,
      R"([{"id":"a","title":"Science Exhibition","titleHi":"विज्ञान प्रदर्शनी","date":"2026-03-05T00:00:00.000","type":"schoolEvent"},)"
      R"({"id":"b","title":"Holi","titleHi":"होली","date":"2026-03-04T00:00:00.000","type":"holiday","reminderEnabled":false},)"
      R"({"id":"c","title":"Unit Test 3","titleHi":"इकाई परीक्षा 3","date":"2026-03-12T00:00:00.000","type":"exam"},)"
      R"({"id":"d","title":"Parents Meeting","date":"2026-03-28T00:00:00.000","type":"reminder"}])");
  forEachScreenShot([&](const ScreenShot& shot) {
    openRoute("/settings", shot.windowSize());
    openRoute("/calendar", shot.windowSize());
    auto* page = shown<CalendarPage>();
    ASSERT_TRUE(page);
    picture(*window, "calendar", shot);
    QPointer<AppDialog> dialog = page->openAddDialog();
    ASSERT_TRUE(dialog);
    picture(*dialog, "calendar_add", shot);
    dialog->findChild<IconButton*>("addEventPickDate")->click();
    drainEvents();
    AppDialog* picker = nullptr;
    // Keeps the last match; with no picker open it stays null and the assertion below stops the
    // pass.
    for (AppDialog* d : dialog->findChildren<AppDialog*>("datePickerDialog")) picker = d;
    ASSERT_TRUE(picker);
    picture(*picker, "calendar_date", shot);
    // The picker is a child of the add dialog, so it is closed first.
    picker->reject();
    dialog->reject();
    drainEvents();
  });
}

TEST_F(SchoolDayScreens, AssemblyStepsAndAutoRun) {
  forEachScreenShot([&](const ScreenShot& shot) {
    // The role counts on the first pass alone, when openRoute signs in; later passes ignore it.
    openRoute("/calendar", shot.windowSize(), UserRole::teacher);
    openRoute("/assembly", shot.windowSize());
    auto* page = shown<MorningAssemblyPage>();
    ASSERT_TRUE(page);
    // The news must have arrived, or the pictures could show it still loading.
    ASSERT_TRUE(spinUntil([&] { return !page->isNewsLoading(); }));
    page->skip();
    page->skip();
    picture(*window, "assembly_thought", shot);
    page->skip();
    picture(*window, "assembly_news", shot);
    page->runAll();
    drainEvents();
    picture(*window, "assembly_auto_run", shot);
    // Ends the run so that it does not go on into the next pass.
    page->stop();
  });
}

TEST_F(SchoolDayScreens, EnglishLevelPage) {
  settings().put("students_school_001_Class 10 A", "[]");
  // The default and the class 6 level differ, so the page has two distinct levels to show.
  settings().put("english_level_default", "fastLearning");
  settings().put("english_level_class_class_6", "foundation");
  forEachScreenShot([&](const ScreenShot& shot) {
    openRoute("/calendar", shot.windowSize());
    openRoute("/english_level_settings", shot.windowSize());
    ASSERT_TRUE(shown<EnglishLevelSettingsPage>());
    picture(*window, "english_level", shot);
  });
}
