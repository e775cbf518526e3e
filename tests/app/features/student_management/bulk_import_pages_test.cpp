/*
 * Drives the student and personnel import pages from a picked file to the recorded batch and
 * checks what the user is shown on the way. The helper classes load a file by setting the fake
 * selector's answer and then awaiting the page's static pick flow. Flows that wait for a dialog or
 * that must be observed while running are started detached, and the test then spins the event loop
 * until the page reports the expected state. The tests cover who is admitted, the limits of
 * previews and reports, row edits, failed and completed imports, and the history lists. The last
 * one starts from the list pages and follows their import actions.
 */
#include "bulk_import_pages_fixture.h"

#include "features/staff_management/presentation/staff_management_page.h"
#include "features/staff_management/staff_management_screens.h"
#include "features/student_management/presentation/student_management_page.h"
#include "features/student_management/student_management_screens.h"
#include "shared/widgets/text_field.h"

#include "support/screens_router.h"

#include <QLineEdit>
#include <QTabBar>

#include <gtest/gtest.h>

using namespace bulk_import_pages_test;

namespace {

class StudentBulkImportPageTest : public BulkImportPagesTest {
 protected:
  // Opens a new page on each call, so a test can load a second file without remains of the first.
  // The page is returned even if the file could not be read; page->file() tells whether anything
  // was loaded.
  StudentBulkImportPage* loaded(const QByteArray& csv, const QString& name = "students.csv") {
    StudentBulkImportPage* page = openStudents();
    EXPECT_TRUE(page);
    if (!page) return nullptr;
    pick(name, csv);
    // The flow is static and takes a QPointer, which turns null if the page is deleted while the
    // flow is still waiting.
    await(StudentBulkImportPage::pickFile(QPointer<StudentBulkImportPage>(page)));
    drainEvents();
    return page;
  }
  // Lookups are limited to this tab because texts and tiles are found by object name only, and a
  // name need not be unique across the page.
  static QWidget* importTab(StudentBulkImportPage* page) { return page->findChild<QWidget*>("studentImportTabArea"); }
  // The page may have no import button at the moment, so the result can be null. Tests that change
  // the page's state check it again.
  static CommonPrimaryButton* importButton(StudentBulkImportPage* page) {
    return page->importButton() ? page->importButton()->button() : nullptr;
  }
};

class PersonnelBulkImportPageTest : public BulkImportPagesTest {
 protected:
  static QWidget* kindArea(PersonnelBulkImportPage* page, PersonnelImportKind kind) {
    return page->findChild<QWidget*>(kind == PersonnelImportKind::teacher ? "teacherImportTabArea"
                                                                          : "staffImportTabArea");
  }
  void load(PersonnelBulkImportPage* page, PersonnelImportKind kind, const QByteArray& csv) {
    // The file name is the same for both kinds. Only the kind argument decides which slot of the
    // page receives the rows.
    pick("staff.csv", csv);
    await(PersonnelBulkImportPage::pickStaffFile(QPointer<PersonnelBulkImportPage>(page), kind));
    drainEvents();
  }
  void loadParents(PersonnelBulkImportPage* page, const QByteArray& csv) {
    pick("parents.csv", csv);
    await(PersonnelBulkImportPage::pickParentFile(QPointer<PersonnelBulkImportPage>(page)));
    drainEvents();
  }
};

}  // namespace

TEST_F(StudentBulkImportPageTest, OnlyTheSchoolRolesGetTheTabs) {
  struct Case {
    const char* role;
    bool admitted;
  };
  const Case cases[] = {{"superAdmin", false}, {"ngoAdmin", false}, {"teacher", true}, {"principal", true}};
  int n = 0;
  for (const Case& c : cases) {
    signIn(c.role, kPagesSchool, QString("user%1@school.in").arg(++n));
    StudentBulkImportPage* page = openStudents();
    ASSERT_TRUE(page);
    // Refusal is checked twice, in the page's state and in the widget shown. Both administrators
    // are refused even though their account and the route name a school.
    EXPECT_EQ(page->accessDenied(), !c.admitted) << c.role;
    EXPECT_EQ(page->findChild<QWidget*>("permissionDenied") != nullptr, !c.admitted) << c.role;
    await(container->read(authSessionProvider).signOut());
  }
}

TEST_F(StudentBulkImportPageTest, AForeignSchoolPassedInIsNotWorkedOn) {
  signIn("principal");
  // The user's own school wins: "s2" on the route is ignored, and a route without a value still
  // gives "s1".
  EXPECT_EQ(openStudents({1280, 720}, QString("s2"))->schoolId(), kPagesSchool);
  EXPECT_EQ(openStudents({1280, 720}, QVariant())->schoolId(), kPagesSchool);
  EXPECT_EQ(openStudents({1280, 720}, kPagesSchool)->schoolId(), kPagesSchool);
}

TEST_F(StudentBulkImportPageTest, LargeFilesShowTheFirstHundredTilesAndTwentyReportLines) {
  signIn("principal");
  StudentBulkImportPage* page = loaded(studentCsv(150));
  ASSERT_TRUE(page && page->file());
  EXPECT_EQ(text(importTab(page), "importSummary"), "File: students.csv · Rows: 150 · Valid: 150 · Errors: 0");
  // Only the preview is cut at 100 tiles. The summary above and the button below still count the
  // whole file, 150 rows.
  EXPECT_EQ(tiles(importTab(page)), 100);
  EXPECT_TRUE(texts(importTab(page), "reportLine").isEmpty());
  EXPECT_EQ(importButton(page)->label(), "Import 150 Students");

  // 25 rows whose parent mobile is no number: 25 issues, 20 lines.
  page = loaded(studentCsv(25, 1, "12"));
  ASSERT_TRUE(page && page->file());
  // The mobile "12" spoils each of the 25 rows, and the count keeps the full 25 although the
  // report stops at 20 lines.
  EXPECT_EQ(page->file()->errorCount, 25);
  const QStringList lines = texts(importTab(page), "reportLine");
  ASSERT_EQ(lines.size(), 20);
  // Rows are numbered as in the sheet. The headings are row 1, so the first student is row 2.
  EXPECT_TRUE(lines[0].startsWith("• Row 2: ")) << lines[0].toStdString();
  // No valid row is left, so there is nothing the button could import.
  EXPECT_FALSE(importButton(page)->hasAction());
}

TEST_F(StudentBulkImportPageTest, RemovalsCountAtOnceAndAnEditKeepsThem) {
  signIn("principal");
  StudentBulkImportPage* page = loaded(studentCsv(3));
  ASSERT_TRUE(page && page->file());
  // The argument is the sheet row, not an index: row 4 is the third student, rows[2]. The row is
  // only marked as removed and stays in the list, so later indexes do not shift.
  page->removeRow(4);
  drainEvents();
  EXPECT_EQ(page->file()->validCount, 2);
  EXPECT_EQ(tiles(importTab(page)), 2);

  const QPointer<StudentBulkImportPage> guard(page);
  // editRow() waits for the dialog to be answered. Awaiting it here would block the test before it
  // could fill the dialog in, so the flow runs detached.
  kit::detached(StudentBulkImportPage::editRow(guard, 2), "test");
  drainEvents();
  AppDialog* dialog = openDialog("editRow");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->titleText()->biText().text(), "Edit Row 2");
  const QList<TextField*> fields = dialog->findChildren<TextField*>("editFieldBox");
  // The dialog offers three fields, and the name comes first.
  ASSERT_EQ(fields.size(), 3);
  EXPECT_EQ(fields[0]->text(), "Student 1");
  fields[0]->setText("Asha Verma");
  dialog->findChild<QPushButton*>("save")->click();
  // Saving only wakes the waiting flow, and the row is replaced some event rounds later. The file
  // is checked first because the condition may run at a moment when there is none.
  spinUntil([&] { return page->file() && page->file()->rows[0].name == "Asha Verma"; });
  drainEvents();
  ASSERT_TRUE(page->file());
  EXPECT_EQ(page->file()->rows[0].name, "Asha Verma");
  EXPECT_TRUE(page->file()->rows[2].removed) << "the edit replaces only its own row";
  EXPECT_EQ(page->file()->validCount, 2);

  // Row 4 is already removed, so taking out rows 2 and 3 leaves no student. The label counts down
  // to 0 and the button loses its action.
  page->removeRow(2);
  page->removeRow(3);
  EXPECT_EQ(importButton(page)->label(), "Import 0 Students");
  EXPECT_FALSE(importButton(page)->hasAction());
}

TEST_F(StudentBulkImportPageTest, AnImportDropsTheFileAndAFailedOneLeavesTheButtonUsable) {
  signIn("principal");
  StudentBulkImportPage* page = loaded(studentCsv(2));
  ASSERT_TRUE(page && page->file());
  // Signed out meanwhile: the pipeline refuses, the page says so and the file stays.
  await(container->read(authSessionProvider).signOut());
  await(StudentBulkImportPage::importFile(QPointer<StudentBulkImportPage>(page)));
  // The running state must be cleared on failure as well, otherwise the button would stay locked
  // and the user could not try again.
  EXPECT_FALSE(page->isImporting());
  ASSERT_TRUE(page->file());
  EXPECT_TRUE(snack(page).startsWith("Import failed: ")) << snack(page).toStdString();
  ASSERT_TRUE(importButton(page));
  EXPECT_TRUE(importButton(page)->hasAction());
  EXPECT_FALSE(importButton(page)->isLoading());

  // The page and its loaded file outlive the change of user, so the same file can be imported by
  // the new session without picking it again.
  signIn("principal", kPagesSchool, "again@school.in");
  await(StudentBulkImportPage::importFile(QPointer<StudentBulkImportPage>(page)));
  EXPECT_EQ(snack(page), "Import complete: 2 students, 2 logins, 0 photos");
  // A finished import drops the file and its tiles, so a second click cannot import the same rows
  // again.
  EXPECT_FALSE(page->file());
  EXPECT_EQ(tiles(importTab(page)), 0);
  // The batch shows as soon as it is recorded, and its counts once it is complete.
  spinUntil([&] {
    const QStringList shown = texts(page->history(), "historyTitle");
    return shown.size() == 1 && shown[0].endsWith(" — 2/2");
  });
  const QStringList titles = texts(page->history(), "historyTitle");
  ASSERT_EQ(titles.size(), 1);
  // Checked again outside the wait, so that a wait that ran out is reported with the title that
  // was shown.
  EXPECT_TRUE(titles[0].endsWith(" — 2/2")) << titles[0].toStdString();
}

TEST_F(StudentBulkImportPageTest, AnUnreadableFileLoadsNothingAndSaysWhy) {
  signIn("teacher");
  // In UTF-8 the byte E9 must be followed by two continuation bytes, and a line break is not one,
  // so the text cannot be decoded.
  StudentBulkImportPage* page = loaded("name\nJos\xE9\n", "bad.csv");
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->file());
  EXPECT_TRUE(snack(page).startsWith("Could not read the file: ")) << snack(page).toStdString();
}

TEST_F(StudentBulkImportPageTest, TheExportHeadingCountsInEnglishAndIsOneWordInHindi) {
  signIn("principal");
  store("schools/s1/students/a", {{"name", "Asha"}, {"rollNumber", "1"}, {"className", "Class_8"}, {"schoolId", "s1"}});
  StudentBulkImportPage* page = openStudents();
  ASSERT_TRUE(page);
  page->tabs()->setCurrentIndex(2);
  // The students arrive after the page is built, so the test waits for the count before it reads
  // the heading.
  spinUntil([&] { return page->studentCount() == 1; });
  drainEvents();
  QWidget* exports = page->findChild<QWidget*>("studentExportTabArea");
  // The English heading has no singular form, so one student still reads "1 students".
  EXPECT_EQ(text(exports, "exportHeading"), "1 students");
  // The language changes while the page is open, and the heading must follow without the page
  // being opened again. The Hindi form carries no number.
  AppLocale::setHindi(true);
  drainEvents();
  EXPECT_EQ(text(exports, "exportHeading"), "छात्र");
  AppLocale::setHindi(false);
}

TEST_F(PersonnelBulkImportPageTest, OnlyPrincipalsAndTeacherAdministratorsGetTheTabs) {
  // A teacher is admitted to the student import but refused here, which is the difference between
  // the two pages.
  const char* denied[] = {"teacher", "superAdmin"};
  int n = 0;
  for (const char* role : denied) {
    signIn(role, kPagesSchool, QString("user%1@school.in").arg(++n));
    PersonnelBulkImportPage* page = openPersonnel();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->accessDenied()) << role;
    EXPECT_TRUE(page->findChild<QWidget*>("permissionDenied")) << role;
    await(container->read(authSessionProvider).signOut());
  }
}

TEST_F(PersonnelBulkImportPageTest, TheTabDecidesTheKindAndOneImportRunsAtATime) {
  signIn("principal");
  // The parent file refers to admission number ADM-1, so this student has to exist before the file
  // is loaded for its row to be valid.
  store("schools/s1/students/st1", {{"name", "Riya"}, {"admissionNumber", "ADM-1"}, {"rollNumber", "1"},
                                    {"className", "Class_8"}, {"schoolId", "s1"}});
  PersonnelBulkImportPage* page = openPersonnel();
  ASSERT_TRUE(page);
  // A teacher file is loaded into the staff slot on purpose: the kind comes from the tab, not from
  // the headings of the file.
  load(page, PersonnelImportKind::staff, teacherCsv(2));
  ASSERT_TRUE(page->staffFile(PersonnelImportKind::staff));
  EXPECT_FALSE(page->staffFile(PersonnelImportKind::teacher)) << "the slots never mix";
  EXPECT_EQ(page->staffFile(PersonnelImportKind::staff)->kind, PersonnelImportKind::staff);
  load(page, PersonnelImportKind::teacher, teacherCsv(1));
  loadParents(page, parentCsv(1));
  ASSERT_TRUE(page->parentFile());
  EXPECT_EQ(text(page->findChild<QWidget*>("parentImportTabArea"), "importSummary"),
            "File: parents.csv · Valid: 1 · Errors: 0");

  // While the parents are imported, every import button waits.
  const QPointer<PersonnelBulkImportPage> guard(page);
  kit::detached(PersonnelBulkImportPage::importParents(guard), "test");
  // The flag is set before importParents() first gives up control, so it already holds when
  // detached() returns. A later start would leave a gap in which a second import could be clicked.
  ASSERT_TRUE(page->isImporting());
  for (const PersonnelImportKind kind : {PersonnelImportKind::teacher, PersonnelImportKind::staff}) {
    CommonPrimaryButton* button = page->staffImportButton(kind)->button();
    EXPECT_EQ(button->label(), "Importing...");
    EXPECT_FALSE(button->hasAction());
  }
  // The running import's own button keeps its label and shows the loading state, while the two
  // staff buttons change to "Importing..." and lose their action.
  EXPECT_EQ(page->parentImportButton()->button()->label(), "Import 1 Parents");
  EXPECT_TRUE(page->parentImportButton()->button()->isLoading());
  spinUntil([&] { return !page->isImporting(); });
  EXPECT_EQ(snack(page), "Parents imported: 1 / 1 logins");
  // Once the parents are through, the staff button counts its two rows again, which shows that its
  // file survived the other import.
  EXPECT_EQ(page->staffImportButton(PersonnelImportKind::staff)->button()->label(), "Import 2 Records");

  await(PersonnelBulkImportPage::importStaff(guard, PersonnelImportKind::staff));
  EXPECT_EQ(snack(page), "Import: 2 created, 2 logins");
  EXPECT_FALSE(page->staffFile(PersonnelImportKind::staff));
  EXPECT_TRUE(page->staffFile(PersonnelImportKind::teacher)) << "the other tab keeps its file";
  const cloud::QuerySnapshot batches = await(cloudApp->serverFirestore().collection("schools/s1/staff_imports").get());
  ASSERT_EQ(batches.docs().size(), 1u);
  // The recorded type follows the slot the file was in, so a file with teacher headings is
  // recorded as "staff".
  EXPECT_EQ(batches.docs().front().data().value("importType").toString(), "staff");
}

TEST_F(PersonnelBulkImportPageTest, OneZipMessageStandsOnBothTabs) {
  signIn("principal");
  PersonnelBulkImportPage* page = openPersonnel();
  ASSERT_TRUE(page);
  // A null name makes the selector answer as if the user had cancelled. The page then reports a
  // result of zero files, and the same message must stand on both tabs.
  pick(QString(), {});
  await(PersonnelBulkImportPage::zipPhotos(QPointer<PersonnelBulkImportPage>(page)));
  for (const PersonnelImportKind kind : {PersonnelImportKind::teacher, PersonnelImportKind::staff}) {
    EXPECT_EQ(page->zipText(kind)->biText().text(), "ZIP Photos: 0 uploaded, 0 failed");
    // One of the two tabs is in the background, where isVisible() would be false. isHidden() tells
    // only whether the text itself was hidden.
    EXPECT_FALSE(page->zipText(kind)->isHidden());
  }
}

TEST_F(PersonnelBulkImportPageTest, HistoryCardsNameTheKindAndParentCardsNoFailures) {
  signIn("principal");
  const cloud::Value now = cloud::FieldValue::serverTimestamp();
  store("schools/s1/staff_imports/b1", {{"importType", "teacher"}, {"uploadedByName", "Meena"}, {"successCount", 3},
                                        {"totalRecords", 4}, {"failedCount", 1},
                                        {"createdStaffIds", cloud::Array{cloud::Value("m1")}}, {"uploadedAt", now}});
  // This batch has no importType and is listed as STAFF all the same. It is also rolled back, so
  // only b1 can still offer the button.
  store("schools/s1/staff_imports/b2", {{"uploadedByName", "Meena"}, {"successCount", 1}, {"totalRecords", 1},
                                        {"rolledBack", true}, {"uploadedAt", now}});
  store("schools/s1/parent_imports/p1", {{"uploadedByName", "Meena"}, {"successCount", 2}, {"totalRecords", 5},
                                         {"failedCount", 3}, {"uploadedAt", now}});
  PersonnelBulkImportPage* page = openPersonnel();
  ASSERT_TRUE(page);
  // The staff and parent lists load separately, so the test waits until both hold their cards.
  spinUntil([&] { return page->staffHistory()->cardCount() == 2 && page->parentHistory()->cardCount() == 1; });
  page->tabs()->setCurrentIndex(3);
  drainEvents();
  QStringList titles;
  for (const AppText* t : page->staffHistory()->findChildren<AppText*>("historyTitle")) titles << t->biText().text();
  // Both batches are stamped by the server at nearly the same time, so their order is not relied
  // on and the titles are sorted before comparing.
  titles.sort();
  EXPECT_EQ(titles, (QStringList{"STAFF — Meena — 1/1", "TEACHER — Meena — 3/4"}));
  EXPECT_EQ(page->staffHistory()->findChildren<QWidget*>("rollbackButton").size(), 1)
      << "a rolled-back batch offers none";
  QStringList parentLines;
  for (const AppText* t : page->parentHistory()->findChildren<AppText*>("historyLine")) parentLines << t->biText().text();
  ASSERT_EQ(parentLines.size(), 1);
  // The stored parent batch does have 3 failures; its card still leaves them out.
  EXPECT_FALSE(parentLines[0].contains("Failed"));
}

TEST_F(StudentBulkImportPageTest, AHistoryThatCannotBeReadSaysWhy) {
  signIn("principal");
  StudentBulkImportPage* page = openStudents();
  ASSERT_TRUE(page);
  // The empty list has a message of its own, noted first so that the later change can be told
  // apart from it.
  EXPECT_EQ(page->history()->message(), "No import history yet");
  // A batch whose count is text does not read: the list shows why instead of cards.
  store("schools/s1/student_imports/b1", {{"uploadedByName", "Meena"}, {"successCount", "many"},
                                          {"uploadedAt", cloud::FieldValue::serverTimestamp()}});
  // The list listens for changes, so the broken batch reaches the open page without a reload.
  spinUntil([&] { return page->history()->message() != "No import history yet"; });
  EXPECT_FALSE(page->history()->message().isEmpty());
  EXPECT_NE(page->history()->message(), "No import history yet");
  EXPECT_EQ(page->history()->cardCount(), 0);
}

TEST_F(PersonnelBulkImportPageTest, AHundredParentTilesOfALargerFile) {
  signIn("principal");
  PersonnelBulkImportPage* page = openPersonnel();
  ASSERT_TRUE(page);
  // No student has the admission number "NOPE", so each of the 130 rows is an error. Rows with
  // errors still get tiles, up to the same limit of 100.
  loadParents(page, parentCsv(130, "NOPE"));
  ASSERT_TRUE(page->parentFile());
  QWidget* area = page->findChild<QWidget*>("parentImportTabArea");
  EXPECT_EQ(tiles(area), 100);
  EXPECT_EQ(text(area, "importSummary"), "File: parents.csv · Valid: 0 · Errors: 130");
}

TEST_F(BulkImportPagesTest, TheListsOfferTheImportsAndLeadToTheirPages) {
  signIn("teacher");
  // The router knows only the student management screens here, so both the list and the import
  // page must be among them for the click to lead anywhere.
  std::shared_ptr<kit::AppRouter> router = screensRouter(studentManagementScreens(), container);
  auto window = showInWindow(router->view(), 1280, 720);
  router->push("/students", kPagesSchool);
  drainEvents();
  auto* list = qobject_cast<StudentManagementPage*>(router->currentPage());
  ASSERT_TRUE(list);
  auto* bulk = list->findChild<QAbstractButton*>("bulkImportAction");
  ASSERT_TRUE(bulk) << "shown once the page exists";
  bulk->click();
  drainEvents();
  auto* imports = qobject_cast<StudentBulkImportPage*>(router->currentPage());
  ASSERT_TRUE(imports);
  // The school given to the list page has been handed on to the import page.
  EXPECT_EQ(imports->schoolId(), kPagesSchool);
  // The first window and router are closed before the user changes, so the student pages do not
  // react to the new session. The window goes before the router whose view it shows.
  window.reset();
  router.reset();

  await(container->read(authSessionProvider).signOut());
  signIn("principal", kPagesSchool, "office@school.in");
  router = screensRouter(staffManagementScreens(), container);
  window = showInWindow(router->view(), 1280, 720);
  // The staff list is opened without a school on the route, unlike the student list above.
  router->push("/staff");
  drainEvents();
  auto* staff = qobject_cast<StaffManagementPage*>(router->currentPage());
  ASSERT_TRUE(staff);
  auto* staffBulk = qobject_cast<QAbstractButton*>(staff->bulkImportAction());
  ASSERT_TRUE(staffBulk);
  staffBulk->click();
  drainEvents();
  EXPECT_TRUE(qobject_cast<PersonnelBulkImportPage*>(router->currentPage()));
  window.reset();
  router.reset();
  drainEvents();
}
