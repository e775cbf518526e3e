// Pictures of the hostel screen, each of its tabs, and of its form inside the console, in both
// languages at 1280x720 and on the smart board's 1920x1080, for a person to look at (set
// LUMORA_SCREENS_DIR to keep them); each is checked for cut text too.
#include "../hostel_fixture.h"

#include "core/routing/presentation/app_router.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/hostel_management/presentation/hostel_management_page.h"
#include "kit/router.h"
#include "shared/widgets/app_dialog.h"

#include "support/open_dialogs.h"
#include "support/routed_window.h"
#include "support/screen_shots.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTabBar>

namespace {

using namespace hostel_test;

// Fills a school with hostel records and pictures the page that shows them at each screen-shot
// setting. SetUp stores the records before a test body runs, and each body then signs in and opens
// the page. The first test hosts the page by itself in a small routed window, while the second
// reaches it through the console's own routes, first with no school chosen and then with one.
// Where records are expected, the tests wait for row counts that match what putData stored, so a
// change there has to be carried over to those waits.
class HostelScreens : public HostelTest {
 protected:
  void SetUp() override {
    HostelTest::SetUp();
    // Skipping here leaves SetUp before any record is stored and the test body does not run.
    // TearDown still does, so it has to cope with windows and a router that were never made.
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    putData();
  }
  // Dialogs go first, then the windows, then the router whose view the console window shows. All
  // of this comes before the base class ends the device, because the pages were built on its
  // container.
  void TearDown() override {
    deleteOpenDialogs();
    shown.close();
    consoleWindow.reset();
    consoleRouter.reset();
    drainEvents();
    HostelTest::TearDown();
  }
  // The four rooms all belong to h1, and there are two fee accounts; the tests wait for exactly 4
  // and 2 rows.
  void putData() {
    await(db().doc("schools/s1/hostels/h1").set({{"schoolId", "s1"}, {"name", "Boys Hostel Block A"},
                                                {"nameHi", "छात्रावास"}, {"wardenName", "Mahesh Yadav"},
                                                {"wardenMobile", "9812345670"}}));
    await(db().doc("schools/s1/hostels/h2").set({{"schoolId", "s1"}, {"name", "कन्या छात्रावास"},
                                                {"nameHi", "छात्रावास"}, {"wardenName", "सरिता देवी"},
                                                {"wardenMobile", "9812345671"}}));
    // Room 1 becomes R-101 with 0 occupied beds on floor "1", and room 3 becomes R-103 with 2 on
    // floor "2", so the rows differ from one another.
    for (int i = 1; i <= 4; ++i) {
      await(db().doc(QStringLiteral("schools/s1/hostels/h1/rooms/r%1").arg(i))
                .set({{"roomNumber", QStringLiteral("R-%1").arg(100 + i)}, {"occupiedBeds", i - 1},
                      {"floor", i > 2 ? "2" : "1"}}));
    }
    HostelStudent resident = HostelManagementPage::sampleResident("s1");
    resident.hostelStudentId = "HST-48213";
    await(db().doc("schools/s1/hostel_students/a").set(resident.toFirestore()));
    HostelVisitor inside = HostelManagementPage::sampleVisitor();
    inside.entryTime = kit::LocalDateTime(2026, 3, 7, 9, 5);
    await(db().doc("schools/s1/hostel_visitors/v1").set(inside.toFirestore()));
    // A copy of the visitor above, so whatever is not set here is the same in both; this one came
    // at 16:45 and left at 18:30 the same day.
    HostelVisitor left = inside;
    left.visitorName = "Kavita Verma";
    left.relation = "Mother";
    left.exitTime = kit::LocalDateTime(2026, 3, 6, 18, 30);
    left.entryTime = kit::LocalDateTime(2026, 3, 6, 16, 45);
    await(db().doc("schools/s1/hostel_visitors/v2").set(left.toFirestore()));
    // The day's name is both the document id and the "day" field, and only Monday and Friday get a
    // menu.
    await(db().doc("schools/s1/hostel_mess_menu/Monday")
              .set({{"day", "Monday"}, {"breakfast", "Poha & Milk"}, {"lunch", "Dal, Rice, Roti"},
                    {"dinner", "Khichdi"}}));
    await(db().doc("schools/s1/hostel_mess_menu/Friday")
              .set({{"day", "Friday"}, {"breakfast", "आलू पराठा"}, {"lunch", "राजमा चावल"}, {"dinner", "पनीर, रोटी"}}));
    await(db().doc("schools/s1/hostel_fees/s02").set(HostelManagementPage::sampleFeeAccount().toFirestore()));
    // Paid is 500 more than due, so the pictures include an account that is paid beyond its total.
    await(db().doc("schools/s1/hostel_fees/s01")
              .set(HostelFeeRecord{.studentId = "s01", .studentName = "Anu", .totalDue = 8000, .paid = 8500}
                       .toFirestore()));
  }

  RoutedWindow shown;
  std::shared_ptr<kit::AppRouter> consoleRouter;
  std::unique_ptr<QWidget> consoleWindow;
};

TEST_F(HostelScreens, EveryTabOfTheHostelPage) {
  signIn();
  // Index i picks both the tab and the picture's name, so this list has to keep the order of the
  // page's tabs.
  const QStringList names{"hostels", "rooms", "students", "attendance", "visitors", "mess_fees"};
  forEachScreenShot([&](const ScreenShot& shot) {
    auto* page = qobject_cast<HostelManagementPage*>(shown.open(
        "/hostel", [this](const kit::RouterState&) { return new HostelManagementPage(*container, {}); },
        shot.windowSize()));
    // A failed ASSERT in the lambda returns from this one call only, not from the whole test.
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([page] { return page->roomRows().size() == 4 && page->feeRows().size() == 2; }));
    for (int i = 0; i < names.size(); ++i) {
      page->tabs()->setCurrentIndex(i);
      takeScreenShot(*shown.window(), "hostel_management/" + names[i], shot);
    }
    // The dialog is pictured by itself and deleted at the end of each round, so the next size
    // starts without it.
    AppDialog* dialog = page->openAddHostel();
    ASSERT_TRUE(dialog);
    drainEvents();
    takeScreenShot(*dialog, "hostel_management/add_hostel", shot);
    deleteOpenDialogs();
  });
}

TEST_F(HostelScreens, TheConsoleFormForTheChosenSchool) {
  signIn("superAdmin", "");
  consoleRouter = createAppRouter(*container, buildAppRoutes(*container));
  // Without animations the new page stands in its final place once the events are drained, and is
  // not pictured half way through a change.
  consoleRouter->setAnimationsEnabled(false);
  forEachScreenShot([&](const ScreenShot& shot) {
    // The right side runs first, so the new window is built around the router's view before the
    // assignment destroys the previous window.
    consoleWindow = showInWindow(consoleRouter->view(), shot.windowSize().width(), shot.windowSize().height());
    consoleRouter->go("/admin/hostels/manage");
    drainEvents();
    auto* page = consoleRouter->view()->findChild<HostelManagementPage*>();
    ASSERT_TRUE(page);
    takeScreenShot(*consoleWindow, "hostel_management/console_no_school", shot);
  });
  // The same router and sign-in serve both loops; only the chosen school changes between them.
  await(container->read(selectedSchoolProvider).select(School::fromFirestore("s1", {{"name", "Rampur"}})));
  forEachScreenShot([&](const ScreenShot& shot) {
    consoleWindow = showInWindow(consoleRouter->view(), shot.windowSize().width(), shot.windowSize().height());
    consoleRouter->go("/admin/hostels/manage");
    drainEvents();
    auto* page = consoleRouter->view()->findChild<HostelManagementPage*>();
    ASSERT_TRUE(page);
    // Only the hostels and rooms tabs are pictured below, so the fee rows are not waited for.
    ASSERT_TRUE(spinUntil([page] { return page->roomRows().size() == 4; }));
    page->tabs()->setCurrentIndex(0);
    takeScreenShot(*consoleWindow, "hostel_management/console_hostels", shot);
    page->tabs()->setCurrentIndex(1);
    takeScreenShot(*consoleWindow, "hostel_management/console_rooms", shot);
  });
}

}  // namespace
