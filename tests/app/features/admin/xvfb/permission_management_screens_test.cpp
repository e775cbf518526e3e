// Pictures of the permission screen's four tabs on its own route and inside the console, and of the
// grant dialog with its custom range, in both languages at 1280x720 and on the smart board's
// 1920x1080, for a person to look at (set LUMORA_SCREENS_DIR to keep them); each is checked for cut
// text too.
#include "../permissions_fixture.h"
#include "core/admin/services/granular_permission_service.h"
#include "core/admin/services/temporary_access_service.h"
#include "shared/widgets/folding_card.h"
#include "shared/widgets/select_box.h"
#include "support/cut_text.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QTest>

namespace {

using namespace admin_test;
using namespace std::chrono_literals;

// A real window system is needed here: on the offscreen platform SetUp skips, so the test body
// never runs and no picture is written. Elsewhere every picture goes through picture(), which lets
// animations settle, looks for cut text and then saves.
class PermissionScreens : public PermissionsFixture {
 protected:
  void SetUp() override {
    PermissionsFixture::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }

  void picture(QWidget& shown, const QString& name, const ScreenShot& shot) {
    waitForEasing();
    // Cut text is reported with ADD_FAILURE, which does not stop the test, so the picture is still
    // saved and the failing text can be looked at.
    for (const QString& cut : settledCutTexts(&shown))
      ADD_FAILURE() << name.toStdString() << ": " << cut.toStdString();
    EXPECT_FALSE(savePicture(shown, "permission_management/" + name + "_" + shot.suffix()).isEmpty());
  }
};

TEST_F(PermissionScreens, FourTabsOnTheirRouteAndInTheConsoleAndTheGrantDialog) {
  const QString kavya = addTeacher("Kavya Rao", 1);
  const QString dev = addTeacher("Dev Verma", 2);
  const QString sunita = addTeacher("Sunita Sharma", 3);
  // The grants and roles below are made in the name of the signed-in user, so the sign-in and the
  // choice of school come before root is read.
  signInAdmin(UserRole::superAdmin);
  chooseSchool("school_001");
  const AppUser root = read(currentUserProvider);
  TemporaryAccessService& grants = read(temporaryAccessServiceProvider);
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  const QString revoked = await(grants.grantAccess(root, "school_001", dev, "Dev Verma",
                                                   TemporaryRoleType::libraryAdmin, now, now + 72h));
  await(grants.revokeAccess(
      TemporaryAccessGrant::fromFirestore(
          revoked, await(cloudApp->serverFirestore().doc(grantsPath() + "/" + revoked).get()).data()),
      root));
  await(grants.grantAccess(root, "school_001", kavya, "Kavya Rao", TemporaryRoleType::examAdmin, now,
                           now + 24h * 15));
  // A grant whose days have passed: its chip says expired.
  const QString lapsed = await(grants.grantAccess(root, "school_001", sunita, "Sunita Sharma",
                                                  TemporaryRoleType::attendanceAdmin, now, now + 24h));
  const auto stamp = [](const kit::LocalDateTime& at) {
    return cloud::Timestamp::fromMicros(at.toUtcMicros());
  };
  // The grant is made with a running period and only then moved into the past by writing to its
  // document: it now began ten days ago and ended three days ago.
  await(cloudApp->serverFirestore()
            .doc(grantsPath() + "/" + lapsed)
            .update({{"startDate", stamp(now - 24h * 10)}, {"endDate", stamp(now - 24h * 3)}}));
  GranularPermissionService& roles = read(granularPermissionServiceProvider);
  await(roles.createCustomRole(root, "school_001", "Exam Clerk", {"exam.view", "exam.create"}));
  await(roles.createCustomRole(root, "school_001", "फीस सहायक", {"fees.view"}));

  // One shot gives nine pictures: four tabs on the route, the dialog, then four tabs in the
  // console. The first is named route_temp_ followed by the shot's suffix. A failing ASSERT in
  // here leaves only this call of the lambda.
  forEachScreenShot([&](const ScreenShot& shot) {
    startPermissionsRouter(shot.windowSize().width(), shot.windowSize().height());
    for (const bool inConsole : {false, true}) {
      go(inConsole ? "/admin/security/permissions" : "/permission_management");
      PermissionManagementPage* page = routedPermissions(inConsole);
      ASSERT_TRUE(page);
      // Both lists must be filled, with three grants and two custom roles, before the first
      // picture, or a tab could be caught half loaded.
      ASSERT_TRUE(
          waitFor([&] { return page->tempAccessTab() && page->tempAccessTab()->shownIds().size() == 3; }));
      ASSERT_TRUE(waitFor([&] { return page->customRoleTab()->savedRows().size() == 2; }));
      const QString where = inConsole ? QStringLiteral("console_") : QStringLiteral("route_");
      const char* tabs[] = {"temp", "matrix", "custom", "templates"};
      for (int i = 0; i < 4; ++i) {
        showTab(page, i);
        if (i == 1) {
          // One module open with two ticks, as an administrator leaves it.
          FoldingCard* reports = page->matrixTab()->moduleCards().at(6);
          // The card is found by its position and the ticks by their ids, so if the modules change
          // order this index must follow, or another card opens.
          reports->setOpen(true);
          page->matrixTab()->checkOf("reports.view")->setChecked(true);
          page->matrixTab()->checkOf("reports.export")->setChecked(true);
        }
        picture(*window, where + tabs[i], shot);
      }
      if (inConsole) continue;
      showTab(page, 0);
      await(page->tempAccessTab()->openGrantDialog());
      drainEvents();
      ASSERT_TRUE(selectIn(page, "grantDuration")->choose("5"));
      drainEvents();
      picture(*openDialogOver(page), "dialog_grant_custom", shot);
      // The dialog is closed before the loop goes on to the console route, so it cannot lie over
      // the pictures taken there.
      openDialogOver(page)->reject();
      drainEvents();
    }
  });
}

}  // namespace
