// The hostel screen: the first hostel chosen at once, room numbers from the rooms listed and the
// button that waits for them, roll-call taps, visitors whose exit waits for the database, the fee
// lines, the "Add Hostel" dialog, the console's form for the chosen school, and the entries that
// lead to the screen.
#include "hostel_fixture.h"

#include "core/l10n/app_locale.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_router.h"
#include "core/routing/presentation/app_screens.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/admin/presentation/admin_module_hub_page.h"
#include "features/hostel_management/presentation/hostel_management_page.h"
#include "kit/router.h"
#include "shared/widgets/admin_card_grid.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/page_message.h"

#include "support/open_dialogs.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabBar>
#include <QTest>

namespace {

using namespace hostel_test;

// Drives the hostel screen against the test database and checks both the rows the page reports and
// what reached the database or the message outbox. A test signs in, opens the page directly or
// through the router, and clicks widgets found by their object names. A click drains the event
// loop, but a database answer may take longer, so spinUntil waits for an expected change and
// settleBackgroundWork precedes checks that nothing changed. The window and router live in the
// fixture because they must be released before the device underneath them.
class HostelPageTest : public HostelTest {
 protected:
  void TearDown() override {
    // The order matters: dialogs go first, then the window, then the router whose view the window
    // may be showing. The drain handles what their removal queued before the base class takes the
    // device down.
    deleteOpenDialogs();
    window.reset();
    router.reset();
    drainEvents();
    HostelTest::TearDown();
  }
  HostelManagementPage* open(HostelManagementPage::Options options = {}) {
    auto* page = new HostelManagementPage(*container, options);
    window = showInWindow(page, 1280, 720);
    drainEvents();
    return page;
  }
  void putHostel(const QString& id, const QString& name) {
    // The write is awaited, so the hostel is in the database before the test goes on. It bypasses
    // the service and sets only these fields, leaving the others to the record's defaults.
    await(db().doc("schools/s1/hostels/" + id).set({{"schoolId", "s1"}, {"name", name}, {"nameHi", "छात्रावास"},
                                                   {"wardenName", "Mahesh Yadav"}, {"wardenMobile", "9812345670"}}));
  }
  static void click(QWidget* w) {
    // A missing widget is a fatal failure, but in GoogleTest that leaves only this helper; the
    // calling test carries on with its next line.
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    drainEvents();
  }
  static QStringList firstLines(const QList<QStringList>& rows) {
    QStringList out;
    // value(0) gives an empty text for a row without cells, where an index would be out of range.
    for (const QStringList& r : rows) out << r.value(0);
    return out;
  }

  std::unique_ptr<QWidget> window;
  std::shared_ptr<kit::AppRouter> router;
};

TEST_F(HostelPageTest, TheFirstHostelIsChosenAtOnceAndRoomsAreNumberedFromTheList) {
  signIn();
  putHostel("h1", "Boys Hostel Block A");
  putHostel("h2", "Girls Hostel");
  // Only the number and the occupied beds are stored. The floor "1" and the total of 4 beds are
  // defaults, hence "3/4 beds" and "1 free" in the row below.
  await(db().doc("schools/s1/hostels/h1/rooms/r1").set({{"roomNumber", "R-101"}, {"occupiedBeds", 3}}));
  HostelManagementPage* page = open();
  EXPECT_EQ(page->tabLabels(), (QStringList{"Hostels", "Rooms", "Students", "Attendance", "Visitors", "Mess & Fees"}));
  ASSERT_TRUE(spinUntil([page] { return page->roomRows().size() == 1; }));
  EXPECT_EQ(page->selectedHostelId(), QString("h1"));
  EXPECT_EQ(page->roomRows()[0], (QStringList{"Room R-101", "Floor 1 · 3/4 beds", "1 free"}));
  EXPECT_EQ(page->hostelRows()[0],
            (QStringList{"Boys Hostel Block A / छात्रावास", "Warden: Mahesh Yadav · 9812345670"}));

  // Two quick taps make one room: the second waits for the list that holds the first.
  page->addRoomButton()->click();
  page->addRoomButton()->click();
  // Both conditions are needed: the row shows that the room has arrived, and the enabled button
  // shows that the next click will count. A click made before that is ignored, as the second one
  // above was.
  ASSERT_TRUE(spinUntil([page] { return page->roomRows().size() == 2 && page->addRoomButton()->isEnabled(); }));
  page->addRoomButton()->click();
  ASSERT_TRUE(spinUntil([page] { return page->roomRows().size() == 3 && page->addRoomButton()->isEnabled(); }));
  drainEvents();
  // Counted in the database rather than on the page, so that a surplus room written by the quick
  // second click would show up.
  EXPECT_EQ(documentIds("hostels/h1/rooms").size(), 3);
  QStringList numbers = firstLines(page->roomRows());
  // Sorted because the order of the rows is not what is checked here, only that the numbers follow
  // on without a gap or a repeat.
  numbers.sort();
  EXPECT_EQ(numbers, (QStringList{"Room R-101", "Room R-102", "Room R-103"}));

  // A write that fails offers the button again.
  cloudApp->faults().failNext("unavailable");
  page->addRoomButton()->click();
  ASSERT_TRUE(spinUntil([page] { return page->addRoomButton()->isEnabled(); }));
  EXPECT_EQ(documentIds("hostels/h1/rooms").size(), 3);

  // Choosing the other hostel shows its own, empty, list; its first room is R-101.
  page->selectHostel("h2");
  // The enabled button is the sign that the list of h2 has arrived. Without this wait the empty
  // rows checked next could just mean that nothing had loaded yet.
  ASSERT_TRUE(spinUntil([page] { return page->addRoomButton()->isEnabled(); }));
  EXPECT_TRUE(page->roomRows().isEmpty());
  page->addRoomButton()->click();
  ASSERT_TRUE(spinUntil([page] { return page->roomRows().size() == 1; }));
  // The number comes from the rooms of the chosen hostel alone: h1 already has R-101 to R-103, yet
  // h2 starts at R-101 again.
  EXPECT_EQ(page->roomRows()[0][0], "Room R-101");
}

TEST_F(HostelPageTest, RollCallVisitorsAndFeesActOnTheSampleResident) {
  signIn();
  // English is set because the labels below are compared as text. The word for night in the alert
  // stays Hindi all the same.
  AppLocale::setHindi(false);
  HostelManagementPage* page = open();
  click(page->findChild<QWidget*>("hostelNightAbsent"));
  ASSERT_TRUE(spinUntil([this] { return outbox().size() == 1; }));
  EXPECT_EQ(sentTo(), QStringList{"guardian:s02|Rohan Verma absent in रात attendance."});
  click(page->findChild<QWidget*>("hostelMorningPresent"));
  // A present mark sends nothing, so there is no change to wait for; the background work is run to
  // its end before the count is checked to be still 1.
  settleBackgroundWork();
  EXPECT_EQ(outbox().size(), 1);

  click(page->findChild<QWidget*>("hostelAllocate"));
  ASSERT_TRUE(spinUntil([page] { return page->residentRows().size() == 1; }));
  EXPECT_EQ(page->residentRows()[0][0], "Rohan Verma");
  // The digits after "HST-" depend on the time of the click, so only the fixed start and end of
  // the line are compared.
  EXPECT_TRUE(page->residentRows()[0][1].startsWith("ID: HST-"));
  EXPECT_TRUE(page->residentRows()[0][1].endsWith(" · Room 101 Bed B2"));

  // The visitor's exit is the server's time: offline, the row keeps "Exit", tapped or not.
  click(page->findChild<QWidget*>("hostelLogVisitor"));
  ASSERT_TRUE(spinUntil([page] { return page->visitorRows().size() == 1; }));
  EXPECT_EQ(page->visitorRows()[0][0], "Suresh Verma (Father)");
  EXPECT_EQ(page->visitorRows()[0][2], "Exit");
  // The exit button carries the document id in its name, so the id has to be read while the
  // database can still be reached.
  const QString visitor = documentIds("hostel_visitors").value(0);
  cloudApp->faults().setOffline(true);
  click(page->findChild<QWidget*>("hostelExit_" + visitor));
  settleBackgroundWork();
  EXPECT_EQ(page->visitorRows()[0][2], "Exit");
  cloudApp->faults().setOffline(false);
  click(page->findChild<QWidget*>("hostelExit_" + visitor));
  // value() yields an empty text where a row or cell is absent, so this check can be polled even
  // if the list is empty for a moment.
  ASSERT_TRUE(spinUntil([page] { return page->visitorRows().value(0).value(2) == "Out"; }));

  // The sample account is due in 10 days: saved, not reminded; another account that owes now is.
  await(hostel().saveHostelFee("s1", HostelFeeRecord{.studentId = "s01", .studentName = "Anu", .totalDue = 900}));
  // Meena has paid 1000 of 800, which leaves -200: the row shows the negative amount, and no
  // reminder goes out.
  await(hostel().saveHostelFee("s1", HostelFeeRecord{.studentId = "s09", .studentName = "Meena", .totalDue = 800,
                                                     .paid = 1000}));
  click(page->findChild<QWidget*>("hostelNotifyFees"));
  // Three rows are the two accounts saved above and the sample account, which the button itself
  // saves before it sends reminders.
  ASSERT_TRUE(spinUntil([page] { return page->feeRows().size() == 3; }));
  settleBackgroundWork();
  // "Due" is what remains, not the total: 15000 less the 10000 paid gives 5000.
  EXPECT_EQ(page->feeRows()[1], (QStringList{"Rohan Verma", "Paid ₹10000 / Due ₹5000"}));
  EXPECT_EQ(page->feeRows()[2], (QStringList{"Meena", "Paid ₹1000 / Due ₹-200"}));
  // mid(1) skips the absence alert sent earlier in this test. What remains must be Anu's reminder
  // alone, for 900 less 0 paid.
  EXPECT_EQ(sentTo().mid(1), QStringList{"guardian:s01|Anu: ₹900 pending."});

  click(page->findChild<QWidget*>("hostelSaveMenu"));
  ASSERT_TRUE(spinUntil([page] { return page->menuRows().size() == 1; }));
  EXPECT_EQ(page->menuRows()[0], (QStringList{"Monday", "B: Poha & Milk · L: Dal, Rice, Roti · D: Khichdi"}));
  // The minutes are not padded: an entry at 09:05 reads "9:5".
  EXPECT_EQ(HostelManagementPage::visitorLine(HostelVisitor{.relation = "Father",
                                                            .entryTime = kit::LocalDateTime(2025, 3, 7, 9, 5)}),
            "Father · In: 9:5");
}

TEST_F(HostelPageTest, AddHostelSavesTheTypedTextsAndStaysOpenWhenTheWriteFails) {
  signIn();
  HostelManagementPage* page = open();
  EXPECT_EQ(page->hostelRows().size(), 0);
  EXPECT_TRUE(page->findChild<PageMessage*>());
  AppDialog* dialog = page->openAddHostel();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->findChild<QLineEdit*>("hostelName")->text(), "Boys Hostel Block A");
  // The tags are ordinary characters of the name and must come back unchanged in the hostel's row.
  dialog->findChild<QLineEdit*>("hostelName")->setText("<b>Block B</b>");
  // A QPointer becomes null when its object is deleted, so the checks after closing can ask about
  // the dialog without touching a deleted one.
  QPointer<AppDialog> guard(dialog);
  cloudApp->faults().failNext("unavailable");
  click(dialog->button(0));
  settleBackgroundWork();
  ASSERT_TRUE(guard && guard->isVisible());
  // The injected fault hits one request only, so the same button now succeeds with the text still
  // in the field.
  click(dialog->button(0));
  ASSERT_TRUE(spinUntil([&] { return !guard || !guard->isVisible(); }));
  ASSERT_TRUE(spinUntil([page] { return page->hostelRows().size() == 1; }));
  EXPECT_EQ(page->hostelRows()[0][0], "<b>Block B</b> / छात्रावास");
  // A new hostel becomes the chosen one when none was.
  EXPECT_TRUE(page->selectedHostelId().has_value());
}

TEST_F(HostelPageTest, TheConsoleFormShowsHostelsAndRoomsOfTheChosenSchoolOnly) {
  // This account belongs to no school, so the page has nothing to show until one is chosen through
  // selectedSchoolProvider.
  signIn("superAdmin", "");
  HostelManagementPage* page = open({.embedded = true, .provisioningOnly = true});
  EXPECT_TRUE(page->tabLabels().isEmpty());
  EXPECT_TRUE(page->findChild<PageMessage*>("hostelNoSchool"));
  EXPECT_FALSE(page->findChild<IconButton*>("hostelAdd"));

  putHostel("h1", "Boys Hostel Block A");
  // The page is already open when the school is chosen: it must follow the provider and build its
  // tabs then, not only when it is created.
  await(container->read(selectedSchoolProvider).select(School::fromFirestore("s1", {{"name", "Rampur"}})));
  drainEvents();
  EXPECT_EQ(page->schoolId(), "s1");
  EXPECT_EQ(page->tabLabels(), (QStringList{"Hostels", "Rooms"}));
  ASSERT_TRUE(page->tabs());
  // No app bar carries the strip: it stands in the body, shown.
  AppPageScaffold* frame = AppPageScaffold::of(page->tabs());
  ASSERT_TRUE(frame);
  EXPECT_FALSE(frame->appBar());
  EXPECT_TRUE(page->tabs()->isVisible());
  ASSERT_TRUE(spinUntil([page] { return page->hostelRows().size() == 1; }));
  EXPECT_EQ(page->selectedHostelId(), QString("h1"));
}

TEST_F(HostelPageTest, TheEntriesLeadingToTheScreenShowAndOpenIt) {
  EXPECT_TRUE(ScreenEntries::shows("/hostel"_screen));
  EXPECT_TRUE(ScreenEntries::showsDeclared("/hostel"));
  EXPECT_TRUE(ScreenEntries::shows("/admin/hostels/manage"_screen));

  signIn("superAdmin", "");
  router = createAppRouter(*container, buildAppRoutes(*container));
  // Without animations the new page is in place after one drain, and no check runs in the middle
  // of a transition.
  router->setAnimationsEnabled(false);
  window = showInWindow(router->view(), 1280, 800);
  router->go("/admin/hostels");
  drainEvents();
  auto* hub = router->view()->findChild<AdminModuleHubPage*>();
  ASSERT_TRUE(hub);
  // "Hostel List", "Create / Edit Hostel", "Room Capacity Setup", "Activate / Deactivate Hostel" and the
  // hostel-admin card all show.
  ASSERT_EQ(hub->grid()->cards().size(), 5);
  // The size check above is fatal in the test body, so the first card is sure to exist here.
  click(hub->grid()->cards().at(0));
  EXPECT_EQ(router->currentLocation(), "/admin/hostels/manage");
  EXPECT_TRUE(router->view()->findChild<HostelManagementPage*>());
}

}  // namespace
