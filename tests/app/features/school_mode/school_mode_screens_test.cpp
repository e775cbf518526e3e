// Pictures of the School Mode page with two drives and of a drive's details, in both languages and both
// display modes, for a person to look at (set LUMORA_SCREENS_DIR to keep them).
#include "core/l10n/app_locale.h"

#include "school_mode_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace school_mode_test;
using lumora::test::savePicture;

// One run of the test: `mode` is both the value stored as the display mode and a part of the
// picture names.
struct Screen {
  const char* mode;
  int width;
  int height;
  bool hindi;
};

class SchoolModeScreens : public SchoolModeTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(SchoolModeScreens, SavesThePageWithTwoDrivesAndTheDetails) {
  const Screen screen = GetParam();
  // Gives each run its own file names, such as "smartBoard_hi", so the four runs do not overwrite
  // each other's pictures.
  const QString suffix = QStringLiteral("%1_%2").arg(screen.mode, screen.hindi ? "hi" : "en");

  // Fills the library before the page opens: Light 1.0, Sound 2.0 and Magnets 1.0.
  const QString earlier = addDrive("OLD");
  package(earlier, "light.chapterpkg", "Light, Shadows and Reflections", "1.0");
  package(earlier, "sound.chapterpkg", "Sound", "2.0");
  const QString magnets = package(earlier, "magnets.chapterpkg", "Fun with Magnets", "1.0");
  installAllDrives();
  runner->drives.clear();

  // Set against that library, this drive holds an update (Light 1.1), an older version (Sound
  // 1.5), the same package again (Magnets), a new one (Fractions) and one that fails verification,
  // so its card and details show a mix of states.
  const QString first = addDrive("CONTENT_CLASS8");
  package(first, "light.chapterpkg", "Light, Shadows and Reflections", "1.1");
  package(first, "sound.chapterpkg", "Sound", "1.5");
  // Copies the very file installed before, so the content is identical and not merely the version.
  QFile::copy(magnets, first + "/magnets.chapterpkg");
  package(first, "maths/fractions.chapterpkg", "Fractions", "1.0", "Mathematics");
  lumora::test::ChapterPackageBuilder broken;
  broken.checksums = lumora::test::ChapterPackageBuilder::Json{{"metadata.json", std::string(64, '0')}};
  QDir().mkpath(first + "/old_copy");
  broken.write(first + "/old_copy/broken_lesson.chapterpkg");
  const QString second = addDrive("");
  package(second, "poems.chapterpkg", "Poems", "1.0", "English");
  package(second, "kavita.chapterpkg", "वसंत की कविता", "1.0", "हिंदी");
  package(second, "light.chapterpkg", "Light, Shadows and Reflections", "1.2");

  settings().put("ui_display_mode", QString::fromLatin1(screen.mode));
  AppLocale::setHindi(screen.hindi);
  SchoolModePage* page = openPage(screen.width, screen.height);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->driveCards().size(), 2);

  AppDialog* details = page->showDetails(page->reports()[0]);
  drainEvents(10);
  EXPECT_FALSE(savePicture(*details, "school_mode/details_" + suffix).isEmpty());
  details->reject();
  drainEvents();

  installAndWait(page->driveCards()[0]);
  // The first drive has nothing left to install. The second still has two new chapters and Light
  // 1.2, newer than the 1.1 just installed.
  EXPECT_FALSE(page->driveCards()[0]->installButton()->button()->isEnabled());
  EXPECT_TRUE(page->driveCards()[1]->installButton()->button()->isEnabled());
  EXPECT_FALSE(savePicture(*window, "school_mode/page_" + suffix).isEmpty());

  // While a drive installs its button turns busy.
  click(page->driveCards()[1]->installButton());
  drainEvents();
  EXPECT_FALSE(savePicture(*window, "school_mode/installing_" + suffix).isEmpty());
  // The picture was taken in the middle of the install, which has to end before the test does.
  ASSERT_TRUE(spinUntil([&] { return !page->isInstallingAny(); }, 30000));
}

INSTANTIATE_TEST_SUITE_P(Modes, SchoolModeScreens,
                         ::testing::Values(Screen{"standard", 1280, 720, true}, Screen{"standard", 1280, 720, false},
                                           Screen{"smartBoard", 1920, 1080, true},
                                           Screen{"smartBoard", 1920, 1080, false}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                           // Test names must be unique within the suite; mode and language
                           // together tell the four values apart, for instance "standard_hi".
                           return std::string(info.param.mode) + (info.param.hindi ? "_hi" : "_en");
                         });

}  // namespace
