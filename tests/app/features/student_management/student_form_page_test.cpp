/*
 * Drives the student form as a signed-in teacher and checks what saving leaves behind. A test
 * opens the form, sets its fields, awaits the static save, and then looks at the field errors, the
 * snack bar, the server's students or the local copy. Refused input must reach no store, and an
 * edit must keep the stored values that the form has no field for. The starting date of the date
 * picker is checked both as a plain calculation and through the open dialog.
 */
#include "student_screens_fixture.h"

#include "core/offline/repositories/student_offline_repository.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>

using namespace student_screens_test;

namespace {

class StudentFormPageTest : public StudentScreensTest {
 protected:
  // Leaves the date of birth alone, since each test sets or clears it to choose which check
  // refuses the form.
  void fill(StudentFormPage* page, const QString& mobile) {
    page->nameField()->setText("Priya Sharma");
    page->rollField()->setText("7");
    page->parentNameField()->setText("Ramesh Sharma");
    page->parentMobileField()->setText(mobile);
  }
  int studentCount() {
    return int(await(cloudApp->serverFirestore().collection("schools/s1/students").get()).docs().size());
  }
};

}  // namespace

TEST_F(StudentFormPageTest, RefusedInputWritesNothing) {
  signIn("teacher");
  addSchool();
  StudentFormPage* page = openForm();
  ASSERT_TRUE(page);
  // Nine digits, one short of a valid mobile, while the date below is valid, so only the mobile
  // can be refused.
  fill(page, "987654321");
  page->setDateOfBirth("05-03-2016");
  // The static save takes a QPointer, which turns null if the page is destroyed while the save is
  // waiting.
  await(StudentFormPage::save(QPointer<StudentFormPage>(page)));
  ASSERT_TRUE(page->parentMobileField()->error());
  EXPECT_EQ(page->parentMobileField()->error()->text(), "Valid mobile");

  page->parentMobileField()->setText("9876543210");
  // Now the mobile is right and the date is missing. This refusal appears in the snack bar, in the
  // language just set, and the earlier field error must be gone.
  page->setDateOfBirth(std::nullopt);
  AppLocale::setHindi(true);
  await(StudentFormPage::save(QPointer<StudentFormPage>(page)));
  EXPECT_FALSE(page->parentMobileField()->error());
  EXPECT_EQ(snack(page), "जन्म तारीख अनिवार्य है");
  EXPECT_EQ(AppSnackBar::current(page)->background(), AppColors::color(AppColors::warning));
  // Lets queued work run first, so that a write started by mistake would show in the count.
  drainEvents();
  EXPECT_EQ(studentCount(), 0);
}

TEST_F(StudentFormPageTest, PickerStartsOnTheStoredDateWhenItIsOne) {
  // A fixed day keeps the fallback predictable: eight years earlier, 2018-03-01, for any stored
  // text that can't be used.
  const QDate today(2026, 3, 1);
  struct Case {
    std::optional<QString> stored;
    QDate expected;
  } cases[] = {{QString("05-03-2016"), QDate(2016, 3, 5)},
               {QString("2016-03-05"), QDate(2018, 3, 1)},  // year first: outside the range
               {QString("31-02-2016"), QDate(2018, 3, 1)},  // no such day
               {QString("05/03/2016"), QDate(2018, 3, 1)},
               {std::nullopt, QDate(2018, 3, 1)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("none").toStdString());
    EXPECT_EQ(StudentFormPage::initialPickerDate(c.stored, today), c.expected);
  }
  EXPECT_EQ(StudentFormPage::dateText(QDate(2016, 3, 5)), "05-03-2016");

  signIn("teacher");
  StudentProfile stored;
  stored.id = "a";
  stored.name = "Priya";
  stored.dateOfBirth = "05-03-2016";
  StudentFormPage* page = openForm(stored);
  ASSERT_TRUE(page);
  AppDialog* picker = page->openDatePicker();
  ASSERT_TRUE(picker);
  EXPECT_EQ(DatePickerDialog::calendarOf(picker)->selectedDate(), QDate(2016, 3, 5));
  // Closes the dialog without choosing a date.
  picker->reject();
}

TEST_F(StudentFormPageTest, EditKeepsTheFieldsTheFormDoesNotShow) {
  signIn("teacher");
  addSchool();
  addStudent("imp1", {{"name", "Priya"},
                      {"rollNumber", "7"},
                      {"className", "Class_3"},
                      {"studentIdCode", "GSS2026030001"},
                      {"photoUrl", "https://example.org/p.jpg"},
                      {"parentEmail", "ramesh@example.org"},
                      {"fatherName", "Ramesh"},
                      {"motherName", "Sita"},
                      {"aadhaar", "123412341234"},
                      {"bloodGroup", "B+"},
                      {"religion", "Hindu"},
                      {"transportRequired", true},
                      {"parentName", "Ramesh"},
                      {"parentMobile", "9876543210"},
                      {"dateOfBirth", "05-03-2016"},
                      {"importBatchId", "batch7"}});
  const StudentProfile stored = StudentProfile::fromFirestore("imp1", *studentDoc("imp1"));
  StudentFormPage* page = openForm(stored);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->classBox()->value(), "Class_3");
  // The spaces around the name must be trimmed: "Priya Verma" is expected below.
  page->nameField()->setText("  Priya Verma ");
  await(StudentFormPage::save(QPointer<StudentFormPage>(page)));
  // The save leaves work running in the background; it must finish before the local copy and the
  // audit entries are read.
  ASSERT_TRUE(settleBackgroundWork());
  std::optional<StudentProfile> local;
  // Looks in the local store, not on the server, to see what the form itself wrote for this
  // student.
  for (const StudentProfile& s :
       await(container->read(studentOfflineRepositoryProvider).localDao().listBySchool(kSchool)))
    if (s.id == "imp1") local = s;
  ASSERT_TRUE(local);
  EXPECT_EQ(local->name, "Priya Verma");
  EXPECT_EQ(local->photoUrl, stored.photoUrl);
  EXPECT_EQ(local->parentEmail, stored.parentEmail);
  EXPECT_EQ(local->fatherName, stored.fatherName);
  EXPECT_EQ(local->motherName, stored.motherName);
  EXPECT_EQ(local->aadhaar, stored.aadhaar);
  EXPECT_EQ(local->bloodGroup, stored.bloodGroup);
  EXPECT_EQ(local->religion, stored.religion);
  EXPECT_TRUE(local->transportRequired);
  EXPECT_EQ(local->studentIdCode, "GSS2026030001");
  // Exactly one entry, and for an update: saving a stored student must not be recorded as a new
  // one.
  EXPECT_EQ(auditEntries(), (QList<QPair<QString, QString>>{{"update_student", "imp1"}}));
}
