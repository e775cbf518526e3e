/*
 * Drives the staff page through its buttons, tabs and dialogs and compares what it shows with the
 * staff service's cached or pending records and with the documents on the test server. A test
 * typically writes documents under schools/s1, opens the page through the fixture, waits with
 * spinUntil for the list to arrive, and then acts. Lost connections, refused writes and failing
 * calls are set up on cloudApp just before the step they should hit. The Hindi texts are compared
 * literally, so a change of wording has to be made here too.
 */
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/date_picker_dialog.h"

#include "staff_page_fixture.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QPointer>
#include <QTest>

#include <stdexcept>

namespace {

using namespace staff_page_test;

// The message's colour is part of the result: red for a refused or failed action, orange for a
// record that is kept and still waiting to be sent.
const QRgb kRed = AppColors::danger;
const QRgb kOrange = AppColors::warning;

class StaffManagementPageTest : public StaffPageTest {};

TEST_F(StaffManagementPageTest, TheFirstStaffMemberGetsTheSchoolsCodeAndItsLoginIsShownOnce) {
  StaffManagementPage* page = open();
  // An empty list alone could also mean that nothing has arrived yet, so the loading sign has to
  // be gone as well.
  ASSERT_TRUE(spinUntil([page] {
    return page->staffRowLines().isEmpty() && page->findChild<QWidget*>("staffLoading") == nullptr;
  }));
  page->addButton()->click();
  AppDialog* add = dialog("addStaff");
  ASSERT_TRUE(add);
  // A name of blanks saves nothing and keeps the dialog open.
  type(add, "addStaffName", "   ");
  add->button(0)->click();
  drainEvents();
  // The pointer is compared, not just the name: the same dialog must still be open, not a new one.
  EXPECT_EQ(dialog("addStaff"), add);
  // The blanks around both values are there on purpose; the cached profile must hold them trimmed.
  type(add, "addStaffName", "  Asha Verma ");
  type(add, "addStaffMobile", " 9876543210 ");
  add->findChild<SelectBox*>("addStaffRoleBox")->choose("accountant");
  add->button(0)->click();
  ASSERT_TRUE(spinUntil([] { return dialog("staffLogin") != nullptr; }));

  const int year = kit::LocalDateTime::now().year();
  // The school's prefix is stored as "abc" but appears in capitals in the codes. With no staff yet
  // the running number is 1, so in 2026 the employee id is ABCSTF20260001.
  const QString code = StaffIdGenerator::generate("ABC", 1, year);
  const QString employeeId = "ABCSTF" + QString::number(year) + "0001";
  const QList<StaffProfile> cached = staff().cachedStaff("s1");
  ASSERT_EQ(cached.size(), 1);
  EXPECT_EQ(cached[0].staffIdCode, code);
  EXPECT_EQ(cached[0].employeeId, employeeId);
  EXPECT_EQ(cached[0].name, "Asha Verma");
  EXPECT_EQ(cached[0].mobile, "9876543210");
  EXPECT_EQ(cached[0].type, StaffType::accountant);
  // No designation given: the kind's label stands in the cloud.
  EXPECT_EQ(await(cloudApp->serverFirestore().doc("schools/s1/staff/" + cached[0].id).get())
                .data()
                .value("designation"),
            cloud::Value("Accountant"));

  AppDialog* login = dialog("staffLogin");
  const QString loginId = employeeId.toLower() + "@s1.staff.local";
  EXPECT_EQ(textOf(login, "staffLoginId"), "Login ID: " + loginId);
  const QString shown = textOf(login, "staffLoginPassword");
  ASSERT_TRUE(shown.startsWith("पासवर्ड: "));
  // Cutting off the label leaves the bare password, and signing in with it shows that the text on
  // screen is the one that really works.
  const QString password = shown.mid(QString("पासवर्ड: ").size());
  // The password the server made for that login, to be changed at its first sign-in.
  const cloud::User made = await(cloudApp->auth().signInWithEmailAndPassword(loginId, password));
  EXPECT_EQ(
      await(cloudApp->serverFirestore().doc("users/" + made.uid).get()).data().value("mustChangePassword"),
      cloud::Value(true));
  ASSERT_TRUE(spinUntil([page] { return page->shownStaffIds().size() == 1; }));
  EXPECT_EQ(page->staffRowLines(), QStringList{"लेखाकार · 9876543210 · " + employeeId});
}

TEST_F(StaffManagementPageTest, AnOfflineAddIsListedAtOnceAndItsLoginWaits) {
  // Babu must be on the page before the connection is cut, because the new code is worked out from
  // the list cached by then.
  putStaff("a1", member("Babu", StaffType::peon, "E1"));
  StaffManagementPage* page = open();
  ASSERT_TRUE(spinUntil([page] { return page->shownStaffIds() == QStringList{"a1"}; }));
  cloudApp->faults().setOffline(true);
  // Called directly, without the dialog, since only the saving is of interest here.
  page->_add("Ravi", "9000000001", StaffType::teacher);
  ASSERT_TRUE(spinUntil([this] { return snack().contains("(इंटरनेट नहीं?)"); }));
  EXPECT_EQ(snackColour(), QColor::fromRgba(kOrange));
  // The new record stands in the list beside Babu although the server has not received it; the
  // service holds it as pending.
  EXPECT_EQ(page->shownStaffIds().size(), 2);
  EXPECT_EQ(staff().pendingStaff("s1").size(), 1);
  // Computed from the cached list (Babu has no code): the first code of the year.
  EXPECT_EQ(staff().pendingStaff("s1")[0].staffIdCode,
            StaffIdGenerator::generate("ABC", 1, kit::LocalDateTime::now().year()));
}

TEST_F(StaffManagementPageTest, BulkImportOnlyForAdministratorsWhileItsScreenExists) {
  // With every screen reported as present, only the role can decide whether the action is offered.
  ScreenEntries::setCheck([](const QString&) { return true; });
  const struct {
    const char* role;
    bool offered;
  } cases[] = {{"teacher", false}, {"principal", true}, {"teacherAdmin", true}};
  for (const auto& c : cases) {
    signIn(c.role, QString::fromLatin1(c.role) + "@s1.in");
    // The page is local to the loop, so it is gone before the next role signs in.
    StaffManagementPage page(*container);
    EXPECT_EQ(page.bulkImportAction() != nullptr, c.offered) << c.role;
  }
  // The teacherAdmin of the last round is still signed in and was just offered the action, so its
  // absence now comes from the missing screen alone.
  ScreenEntries::setCheck([](const QString& path) { return path != "/personnel_bulk_import"; });
  StaffManagementPage page(*container);
  EXPECT_EQ(page.bulkImportAction(), nullptr);
}

TEST_F(StaffManagementPageTest, LeavesAreListedWithTheirDaysAndStatus) {
  // The days are built in local time and stored as UTC, so the page turns them back into the same
  // days in any time zone.
  await(cloudApp->serverFirestore()
            .doc("schools/s1/staff_leaves/l1")
            .set({{"staffName", "Asha"},
                  {"fromDate", cloud::Timestamp::fromMicros(kit::LocalDateTime(2026, 3, 5).toUtcMicros())},
                  {"toDate", cloud::Timestamp::fromMicros(kit::LocalDateTime(2026, 3, 12).toUtcMicros())},
                  {"reason", "Fever"},
                  {"status", "approved"}}));
  StaffManagementPage* page = open();
  page->tabBar()->setCurrentIndex(StaffManagementPage::leaveTab);
  ASSERT_TRUE(spinUntil([page] { return !page->leaveLines().isEmpty(); }));
  // Day and month are shown without leading zeros and without the year: 5 March to 12 March gives
  // "5/3 - 12/3".
  EXPECT_EQ(page->leaveLines(), QStringList{"5/3 - 12/3: Fever"});
  EXPECT_EQ(textOf(page, "staffLeaveStatus"), "approved");
}

TEST_F(StaffManagementPageTest, ARefusedDeleteHidesTheRecordUntilTheNextLiveList) {
  putStaff("a1", member("Asha", StaffType::teacher, "E1"));
  putStaff("a2", member("Babu", StaffType::peon, "E2"));
  StaffManagementPage* page = open();
  ASSERT_TRUE(spinUntil([page] { return page->shownStaffIds() == QStringList({"a1", "a2"}); }));
  cloudApp->setDocumentWriteRules([](const cloud::WriteCaller&, const cloud::DocumentChange& c,
                                     const std::vector<cloud::DocumentChange>&) -> std::optional<QString> {
    // A change without an `after` is a deletion. Only that of a1 is refused, so adding a3 and
    // deleting a2 later still go through.
    if (!c.after && c.path.endsWith("/staff/a1"))
      return QStringLiteral("Missing or insufficient permissions");
    return std::nullopt;
  });
  ASSERT_TRUE(page->trigger("a1", StaffManagementPage::RowAction::remove));
  AppDialog* ask = dialog("deleteStaff");
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->bodyText()->text(), "Asha (शिक्षक)\n\nयह क्रिया पूर्ववत नहीं की जा सकती।");
  ask->button(1)->click();
  ASSERT_TRUE(spinUntil([this] { return snack().startsWith("त्रुटि: "); }));
  EXPECT_EQ(snackColour(), QColor::fromRgba(kRed));
  EXPECT_EQ(dialog("deleteStaff"), nullptr);
  // The row stays hidden even though the server kept the record, so the page and the server differ
  // until the next list arrives.
  EXPECT_EQ(page->shownStaffIds(), QStringList{"a2"});
  // Any change of the school's staff brings the live list, with the record still stored.
  putStaff("a3", member("Chetan", StaffType::driver));
  ASSERT_TRUE(spinUntil([page] { return page->shownStaffIds() == QStringList({"a1", "a2", "a3"}); }));

  // Deleted for real: gone, with the red message of its name.
  ASSERT_TRUE(page->trigger("a2", StaffManagementPage::RowAction::remove));
  dialog("deleteStaff")->button(1)->click();
  // Compared in full, because the error message of the refused deletion may still be showing when
  // the wait begins.
  ASSERT_TRUE(spinUntil([this] { return snack() == "Babu हटाया गया"; }));
  EXPECT_EQ(page->shownStaffIds(), QStringList({"a1", "a3"}));
}

TEST_F(StaffManagementPageTest, AnEditChangesOnlyNameMobileAndKind) {
  // Code, designation, salary and photo are not touched by the edit. They are filled in so that a
  // save which rebuilt the record from the dialog's own fields would be caught losing them.
  StaffProfile imported = member("Asha", StaffType::teacher, "E1");
  imported.staffIdCode = "SCH-STF-2026-0001";
  imported.designation = "PGT Physics";
  imported.salary = 42000;
  imported.photoUrl = "https://x/p.jpg";
  putStaff("a1", imported);
  StaffManagementPage* page = open();
  ASSERT_TRUE(spinUntil([page] { return page->shownStaffIds() == QStringList{"a1"}; }));
  ASSERT_TRUE(page->trigger("a1", StaffManagementPage::RowAction::edit));
  AppDialog* edit = dialog("editStaff");
  ASSERT_TRUE(edit);
  type(edit, "editStaffName", " Asha Verma ");
  edit->findChild<SelectBox*>("editStaffRoleBox")->choose("librarian");
  edit->button(1)->click();
  // Read without waiting, so the message has to be up by the time the click returns; only the list
  // is allowed to follow later.
  EXPECT_EQ(snack(), "कर्मचारी अपडेट हो गया");
  ASSERT_TRUE(
      spinUntil([page] { return page->staffRowLines() == QStringList{"पुस्तकालयाध्यक्ष · 9876543210 · E1"}; }));
  // The document is read from the server itself, since the row on the page could come from local
  // data.
  const cloud::Map doc = await(cloudApp->serverFirestore().doc("schools/s1/staff/a1").get()).data();
  EXPECT_EQ(doc.value("name"), cloud::Value("Asha Verma"));
  EXPECT_EQ(doc.value("type"), cloud::Value("librarian"));
  EXPECT_EQ(doc.value("designation"), cloud::Value("PGT Physics"));
  EXPECT_EQ(doc.value("salary"), cloud::Value(42000.0));
  EXPECT_EQ(doc.value("staffIdCode"), cloud::Value("SCH-STF-2026-0001"));
  EXPECT_EQ(doc.value("photoUrl"), cloud::Value("https://x/p.jpg"));
}

TEST_F(StaffManagementPageTest, TodaysPresenceIsReadUnmarkedIsNotPresentAndAFailedMarkTurnsBack) {
  putStaff("a1", member("Asha", StaffType::teacher));
  putStaff("a2", member("Babu", StaffType::peon));
  // Dated now, so that it counts as today's mark, and marked as not present, so that it can be
  // told from having no mark.
  await(cloudApp->serverFirestore()
            .doc("schools/s1/staff_attendance/a2_x")
            .set(StaffAttendance{
                .staffId = "a2", .staffName = "Babu", .date = kit::LocalDateTime::now(), .present = false}
                     .toFirestore()));
  StaffManagementPage* page = open();
  page->tabBar()->setCurrentIndex(StaffManagementPage::attendanceTab);
  ASSERT_TRUE(
      spinUntil([page] { return page->presenceSwitch("a2") && !page->presenceSwitch("a2")->isChecked(); }));
  // Nobody is present before it is marked.
  EXPECT_FALSE(page->presenceSwitch("a1")->isChecked());
  // Both switches are off, but for different reasons: a1 has no record today and a2 is recorded as
  // absent. Only the text beside them tells the two apart.
  EXPECT_EQ(page->presenceShown("a1"), "आज दर्ज नहीं");
  EXPECT_EQ(page->presenceShown("a2"), "अनुपस्थित");

  page->presenceSwitch("a1")->click();
  ASSERT_TRUE(spinUntil([this] {
    const auto doc = await(cloudApp->serverFirestore().collection("schools/s1/staff_attendance").get());
    // Two documents: the one written above for a2 and the new one for a1.
    return doc.size() == 2;
  }));
  ASSERT_TRUE(spinUntil([page] { return page->presenceShown("a1") == "उपस्थित"; }));
  EXPECT_TRUE(page->presenceSwitch("a1")->isChecked());
  // Armed only after the mark for a1 has been stored and shown. It fails a single call, which an
  // earlier write could otherwise use up.
  cloudApp->faults().failNext("unavailable", 1, "The service is unreachable");
  page->presenceSwitch("a2")->click();
  ASSERT_TRUE(spinUntil([this] { return snack().contains("unreachable"); }));
  EXPECT_EQ(snackColour(), QColor::fromRgba(kRed));
  // The click itself turns the switch on, so the page has to set it back once the write has
  // failed.
  EXPECT_FALSE(page->presenceSwitch("a2")->isChecked());
}

// The Leave tab files a request: who, from and to which day, and why. A blank reason or an end before
// the start is refused in the dialog and nothing is written; a filed request is listed as pending.
TEST_F(StaffManagementPageTest, ALeaveRequestIsFiledFromTheLeaveTab) {
  putStaff("a1", member("Asha", StaffType::teacher));
  putStaff("a2", member("Babu", StaffType::peon));
  StaffManagementPage* page = open();
  page->tabBar()->setCurrentIndex(StaffManagementPage::leaveTab);
  ASSERT_TRUE(page->leaveRequestButton());
  // The switch belongs to another tab, but its presence shows that the staff have arrived, and the
  // dialog needs them to offer a2.
  ASSERT_TRUE(spinUntil([page] { return page->presenceSwitch("a2") != nullptr; }));
  // Asks the server anew on each call, so it counts what was really written and not what the page
  // lists.
  const auto stored = [this] {
    return await(cloudApp->serverFirestore().collection("schools/s1/staff_leaves").get());
  };

  page->leaveRequestButton()->click();
  AppDialog* request = dialog("leaveRequest");
  ASSERT_TRUE(request);
  const auto error = [request] {
    auto* line = request->findChild<AppText*>("leaveError");
    // A hidden line counts as no error, so text left over from an earlier attempt is not reported.
    return line && line->isVisibleTo(request) ? line->text() : QString();
  };
  ASSERT_TRUE(request->findChild<SelectBox*>("leaveStaffBox")->choose("a2"));
  type(request, "leaveReason", "   ");
  request->button(1)->click();
  drainEvents();
  EXPECT_EQ(error(), "कारण: अवकाश का कारण लिखें।");
  EXPECT_TRUE(stored().empty());

  // The last day before the first.
  request->findChild<AppTextButton*>("leaveFrom")->click();
  drainEvents();
  AppDialog* picker = dialog("datePicker");
  ASSERT_TRUE(picker);
  const QDate today = QDate::currentDate();
  // Only the first day moves, to three days from now; the untouched last day then lies before it.
  // The reason typed next is a valid one, which leaves the dates as the only ground for refusal.
  DatePickerDialog::calendarOf(picker)->setSelectedDate(today.addDays(3));
  picker->button(1)->click();
  drainEvents();
  type(request, "leaveReason", " Fever ");
  request->button(1)->click();
  drainEvents();
  EXPECT_EQ(error(), "तक: अंतिम दिन पहले दिन से पहले नहीं हो सकता।");
  EXPECT_TRUE(stored().empty());

  request->findChild<AppTextButton*>("leaveTo")->click();
  drainEvents();
  picker = dialog("datePicker");
  ASSERT_TRUE(picker);
  DatePickerDialog::calendarOf(picker)->setSelectedDate(today.addDays(5));
  picker->button(1)->click();
  drainEvents();
  // A QPointer turns null when its dialog is deleted, so the wait can end on either deletion or
  // hiding without touching a dead object.
  const QPointer<AppDialog> open(request);
  request->button(1)->click();
  ASSERT_TRUE(spinUntil([&open] { return !open || !open->isVisible(); }));
  EXPECT_EQ(snack(), "अवकाश आवेदन दर्ज हुआ");
  const auto docs = stored();
  // Exactly one document also shows that neither refused attempt left anything behind.
  ASSERT_EQ(docs.size(), 1);
  const cloud::Map doc = docs.docs().front().data();
  EXPECT_EQ(doc.value("staffId").toString(), "a2");
  // Only the id was chosen in the dialog; the name is taken from that person's profile and stored
  // with the request.
  EXPECT_EQ(doc.value("staffName").toString(), "Babu");
  EXPECT_EQ(doc.value("reason").toString(), "Fever");
  EXPECT_EQ(doc.value("status").toString(), "pending");
  // Built from the dates because the days may run into the next month: on 30 January the line
  // reads "2/2 - 4/2: Fever".
  const QString line =
      QString::number(today.addDays(3).day()) + "/" + QString::number(today.addDays(3).month()) + " - " +
      QString::number(today.addDays(5).day()) + "/" + QString::number(today.addDays(5).month()) + ": Fever";
  ASSERT_TRUE(spinUntil([page, &line] { return page->leaveLines() == QStringList{line}; }));

  // The service refuses the same, whoever calls it.
  EXPECT_THROW(await(staff().requestLeave("s1", "a1", "Asha", today, today.addDays(-1), "Trip")),
               std::invalid_argument);
  EXPECT_THROW(await(staff().requestLeave("s1", "a1", "Asha", today, today, "  ")), std::invalid_argument);
  // Still the one request from the dialog, so the refused calls wrote nothing.
  EXPECT_EQ(stored().size(), 1);
}

}  // namespace
