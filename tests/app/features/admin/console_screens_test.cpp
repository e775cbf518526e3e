/*
 * Saves pictures of four console screens in two window sizes and two languages, 16 in all, then
 * one of the open drawer and one of the password dialog. One router and window serve the whole
 * run: display mode, size and language are set first, then go() opens the screen, and the picture
 * is taken once its data and events have settled.
 */
#include "features/admin/presentation/super_admin_dashboard_page.h"
#include "features/admin/presentation/super_admin_settings_page.h"

#include "console_fixture.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace admin_test;

namespace {

class ConsoleScreensTest : public ConsoleFixture {};

}  // namespace

// Pictures of the console for a person to look at, in both languages and both display modes.
TEST_F(ConsoleScreensTest, SavesPicturesOfEachConsoleScreen) {
  await(cloudApp->serverFirestore().doc("schools/s1").set({{"name", "Adarsh Vidyalaya"}}));
  await(cloudApp->serverFirestore().doc("schools/s1/hostels/h1").set({{"name", "Boys Hostel"}}));
  signInAs("superAdmin", "chief@lumora.in");
  struct Mode {
    const char* name;
    int width;
    int height;
  };
  const Mode modes[] = {{"standard", 1280, 720}, {"smartBoard", 1920, 1080}};
  // Location to open and the name it gets in the picture's file name.
  const char* screens[][2] = {{"/admin", "dashboard"},
                              {"/admin/reports", "search"},
                              {"/admin/settings", "settings"},
                              {"/admin/schools", "hub_schools"}};
  startRouter();
  for (const Mode& mode : modes) {
    settings().put("ui_display_mode", QString::fromLatin1(mode.name));
    window->resize(mode.width, mode.height);
    for (bool hindi : {true, false}) {
      AppLocale::setHindi(hindi);
      for (const auto& screen : screens) {
        go(QString::fromLatin1(screen[0]));
        // Null on the other screens. On the dashboard the counts arrive later, and a picture taken
        // before them would lack the tiles.
        if (auto* dashboard = router->view()->findChild<SuperAdminDashboardPage*>()) {
          ASSERT_TRUE(spinUntil([&] { return dashboard->countGrid() != nullptr; }));
        }
        drainEvents(10);
        const QString name =
            QStringLiteral("console_%1_%2_%3").arg(screen[1], mode.name, hindi ? "hi" : "en");
        EXPECT_FALSE(savePicture(*window, name).isEmpty());
      }
    }
  }
  // The narrow frame with its drawer open, and the password dialog.
  settings().put("ui_display_mode", QStringLiteral("standard"));
  AppLocale::setHindi(true);
  // Below 960 the sidebar gives way to the drawer, so openDrawer() has something to open.
  window->resize(900, 720);
  go("/admin");
  drainEvents(10);
  shell()->openDrawer();
  drainEvents(10);
  savePicture(*window, "console_drawer_standard_hi");
  shell()->closeDrawer();
  window->resize(1280, 720);
  go("/admin/settings");
  auto* page = router->view()->findChild<SuperAdminSettingsPage*>();
  ChangePasswordDialog* dialog = page->_showChangePasswordDialog();
  // Five characters are one too few, so submitting puts the length message into the picture.
  dialog->passwordField()->setText("12345");
  dialog->submit();
  drainEvents(10);
  savePicture(*dialog, "console_password_dialog_hi");
}
