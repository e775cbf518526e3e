// Pictures of the staff screen's three tabs, the leave request with its date picker, the add dialog and
// the login dialog, in both languages at 1280x720 and on the smart board's 1920x1080, for a person to
// look at (set LUMORA_SCREENS_DIR to keep them); each is checked for cut text too.
#include "../staff_page_fixture.h"
#include "core/l10n/locale_notifier.h"
#include "shared/widgets/app_button.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

using namespace staff_page_test;

class StaffScreens : public StaffPageTest {
 protected:
  void SetUp() override {
    StaffPageTest::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }

  void picture(QWidget& shown, const QString& name, const ScreenShot& shot) {
    takeScreenShot(shown, "staff_management/" + name, shot);
  }
};

TEST_F(StaffScreens, TabsAndDialogs) {
  ScreenEntries::setCheck([](const QString&) { return true; });
  StaffProfile asha = member("Asha Verma", StaffType::teacher, "ABCSTF20260001");
  asha.staffIdCode = "ABC-STF-2026-0001";
  putStaff("a1", asha);
  StaffProfile ramesh = member("रमेश कुमार", StaffType::labAssistant, "ABCSTF20260002");
  ramesh.staffIdCode = "ABC-STF-2026-0002";
  putStaff("a2", ramesh);
  putStaff("a3", member("Babu Lal", StaffType::securityGuard));
  const auto stamp = [](int month, int day) {
    return cloud::Timestamp::fromMicros(kit::LocalDateTime(2026, month, day).toUtcMicros());
  };
  await(cloudApp->serverFirestore()
            .doc("schools/s1/staff_leaves/l1")
            .set({{"staffName", "Asha Verma"},
                  {"fromDate", stamp(3, 5)},
                  {"toDate", stamp(3, 12)},
                  {"reason", "Fever"},
                  {"status", "approved"}}));
  await(cloudApp->serverFirestore()
            .doc("schools/s1/staff_leaves/l2")
            .set({{"staffName", "रमेश कुमार"},
                  {"fromDate", stamp(4, 1)},
                  {"toDate", stamp(4, 2)},
                  {"reason", "पारिवारिक कार्य"},
                  {"status", "pending"}}));
  // The language notifier sets its stored language when first made (by the settings page each shot
  // passes through): made now, it leaves each shot its own language.
  container->read(localeProvider);
  forEachScreenShot([&](const ScreenShot& shot) {
    StaffManagementPage* page = openRoute(shot.windowSize());
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([page] { return page->shownStaffIds().size() == 3; }));
    picture(*window, "staff", shot);
    page->tabBar()->setCurrentIndex(StaffManagementPage::attendanceTab);
    ASSERT_TRUE(spinUntil([page] { return page->presenceSwitch("a3") != nullptr; }));
    picture(*window, "attendance", shot);
    page->tabBar()->setCurrentIndex(StaffManagementPage::leaveTab);
    ASSERT_TRUE(spinUntil([page] { return page->leaveLines().size() == 2; }));
    picture(*window, "leave", shot);
    page->leaveRequestButton()->click();
    AppDialog* request = dialog("leaveRequest");
    ASSERT_TRUE(request);
    request->button(1)->click();
    drainEvents();
    picture(*request, "leave_dialog", shot);
    request->findChild<AppTextButton*>("leaveFrom")->click();
    drainEvents();
    ASSERT_TRUE(dialog("datePicker"));
    picture(*dialog("datePicker"), "leave_date", shot);
    dialog("datePicker")->reject();
    drainEvents();
    request->button(0)->click();
    drainEvents();
    page->tabBar()->setCurrentIndex(StaffManagementPage::staffTab);

    page->addButton()->click();
    AppDialog* add = dialog("addStaff");
    ASSERT_TRUE(add);
    type(add, "addStaffName", "Meena Sharma");
    type(add, "addStaffMobile", "9876500000");
    picture(*add, "add_dialog", shot);
    add->button(0)->click();
    ASSERT_TRUE(spinUntil([] { return dialog("staffLogin") != nullptr; }, 20000));
    picture(*dialog("staffLogin"), "login_dialog", shot);
    dialog("staffLogin")->button(0)->click();
    drainEvents();
    // The next pictures show the same three.
    for (const StaffProfile& s : staff().cachedStaff("s1")) {
      if (s.name != "Meena Sharma") continue;
      await(staff().deleteStaff("s1", s.id));
      // Its code is drawn again next time: its login goes too.
      if (auto login = cloudApp->identityAdmin()->findByEmail(s.employeeId.toLower() + "@s1.staff.local"))
        cloudApp->identityAdmin()->deleteAccount(login->uid);
    }
    // Torn down at once after the deletion: the page's end of the list's stream must not reach a page
    // that has already lost its widgets.
  });
}

}  // namespace
