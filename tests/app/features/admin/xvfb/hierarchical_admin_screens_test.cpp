// Pictures of the hierarchy screen's four tabs on its own route and inside the console, and of its
// three dialogs, in both languages at 1280x720 and on the smart board's 1920x1080, for a person to
// look at (set LUMORA_SCREENS_DIR to keep them); each is checked for cut text too.
#include "../hierarchy_fixture.h"
#include "core/admin/services/hierarchical_admin_service.h"
#include "support/cut_text.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>

namespace {

using namespace admin_test;

class HierarchyScreens : public HierarchyFixture {
 protected:
  // The fixture is set up before the skip because TearDown still runs for a skipped test, while
  // its body does not.
  void SetUp() override {
    HierarchyFixture::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }

  // Waits for running animations before measuring, since a text can be cut halfway through one.
  // Each cut text is a failure that does not stop the test, so the picture is still saved to show
  // it.
  void picture(QWidget& shown, const QString& name, const ScreenShot& shot) {
    waitForEasing();
    for (const QString& cut : settledCutTexts(&shown)) ADD_FAILURE() << name.toStdString() << ": " << cut.toStdString();
    EXPECT_FALSE(savePicture(shown, "hierarchical_admin/" + name + "_" + shot.suffix()).isEmpty());
  }
};

// People and requests are made once, and each screen size then gets a fresh router and window over
// the same data. That works because no dialog is ever completed: every size must find four people
// and two requests again.
TEST_F(HierarchyScreens, FourTabsOnTheirRouteAndInTheConsoleAndTheThreeDialogs) {
  signInAdmin(UserRole::superAdmin);
  addPerson("Meena Gupta", UserRole::principal, "approved", QString("s1"));
  addPerson("Kavya Rao", UserRole::teacher, "suspended", QString("s1"));
  addPerson("Dev Verma", UserRole::teacher, "pending", QString("s2"));
  addPerson("Nalini Singh", UserRole::ngoAdmin, "deactivated", QString("hq"), QString("n1"));
  const AppUser root = read(currentUserProvider);
  HierarchicalAdminService& service = read(hierarchicalAdminServiceProvider);
  // This id is kept because the approve dialog is opened for it below; the second request only has
  // to appear in the list.
  const QString request =
      await(service.createAdminRequest(root, UserRole::principal, "asha@school.in", "Asha Rani"));
  await(service.createAdminRequest(root, UserRole::ngoAdmin, "nidhi.verma@ngo.org", "निधि वर्मा"));

  forEachScreenShot([&](const ScreenShot& shot) {
    startHierarchyRouter(shot.windowSize().width(), shot.windowSize().height());
    // An ASSERT that fails in here leaves only this lambda, so the remaining sizes are still
    // tried.
    for (const bool inConsole : {false, true}) {
      go(inConsole ? "/admin/security/rbac" : "/hierarchical_admin");
      HierarchicalAdminPage* page = routedPage(inConsole);
      ASSERT_TRUE(page);
      ASSERT_TRUE(waitFor([&] { return page->rolesTab()->shownUids().size() == 4; }));
      ASSERT_TRUE(waitFor([&] { return page->approvalsTab()->shownIds().size() == 2; }));
      const QString where = inConsole ? QStringLiteral("console_") : QStringLiteral("route_");
      const char* tabs[] = {"roles", "matrix", "approvals", "tree"};
      for (int i = 0; i < 4; ++i) {
        showTab(page, i);
        picture(*window, where + tabs[i], shot);
      }
      // The dialogs are pictured once for each size, from the page on its own route.
      if (inConsole) continue;
      page->openRequestDialog();
      ASSERT_TRUE(page->openDialog());
      picture(*page->openDialog(), "dialog_request", shot);
      page->openDialog()->reject();
      drainEvents();
      ASSERT_TRUE(page->rolesTab()->choose(page->rolesTab()->shownUids().first(), RoleMenuEntry::changeRole));
      ASSERT_TRUE(page->openDialog());
      picture(*page->openDialog(), "dialog_assign_role", shot);
      page->openDialog()->reject();
      drainEvents();
      ASSERT_TRUE(page->approvalsTab()->approve(request));
      ASSERT_TRUE(page->openDialog());
      // With a refusal under the field, as an unknown id gives.
      inDialog<QLineEdit>(page, "approveTargetUid")->setText("no-such-user");
      // The unknown id is refused, so the request stays open and the next size still counts two.
      inDialog<QPushButton>(page, "approveConfirm")->click();
      ASSERT_TRUE(waitFor([&] { return inDialog<Notice>(page, "approveRefusal")->hasMessage(); }));
      picture(*page->openDialog(), "dialog_approve", shot);
      page->openDialog()->reject();
      drainEvents();
    }
    // The next size builds its own router and window; draining lets deferred deletions finish
    // before that.
    window.reset();
    router.reset();
    drainEvents();
  });
}

}  // namespace
