// Pictures of the student and personnel import pages with a loaded file (some rows refused), their
// history and export tabs, in both languages at 1280x720 and on the smart board's 1920x1080, for a person
// to look at (set LUMORA_SCREENS_DIR to keep them); each is checked for cut text too.
#include "../bulk_import_pages_fixture.h"

#include "support/cut_text.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTabBar>

using namespace bulk_import_pages_test;

namespace {

class BulkImportPagesPictures : public BulkImportPagesTest {
 protected:
  // The base set-up runs before the skip, since gtest calls TearDown for a skipped test too and it
  // needs a device to take down.
  void SetUp() override {
    BulkImportPagesTest::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
  // A failed ASSERT here leaves only this helper, so the calling test goes on to its next picture.
  // The suffix keeps shots apart: "students_import" with suffix "en" is saved as
  // bulk_import/students_import_en.
  void picture(const QString& name, const ScreenShot& shot) {
    drainEvents(10);
    QWidget* shown = routed.window();
    ASSERT_TRUE(shown);
    EXPECT_EQ(settledCutTexts(shown), QStringList()) << name.toStdString();
    EXPECT_FALSE(savePicture(*shown, "bulk_import/" + name + "_" + shot.suffix()).isEmpty());
  }
  // Eight students, two of them refused (a parent mobile of two digits, a repeated roll number).
  static QByteArray mixedStudents() {
    // Six generated rows plus the two below make eight. The last row repeats roll number 3 in
    // Class_8 A but has its own admission number, so the roll number is what clashes.
    QByteArray csv = studentCsv(6);
    csv += "आरव कुमार,राजेश कुमार,Male,2012-05-15,12,Class_8,A,7,ADM-7\n";
    csv += "Sneha Yadav,Mohan Yadav,Female,2012-06-01,9876500008,Class_8,A,3,ADM-8\n";
    return csv;
  }
};

}  // namespace

TEST_F(BulkImportPagesPictures, BothPagesWithALoadedFile) {
  signIn("principal");
  // This single student is what the export tab counts later, and the import record below names it
  // as created.
  store("schools/s1/students/st1", {{"name", "Riya"}, {"admissionNumber", "ADM-1"}, {"rollNumber", "1"},
                                    {"className", "Class_8"}, {"schoolId", "s1"}, {"studentIdCode", "GSS-1"}});
  store("schools/s1/staff/m1", {{"name", "Kavita Devi"}, {"employeeId", "T-1"}, {"type", "teacher"},
                                {"mobile", "9800000001"}, {"schoolId", "s1"}, {"status", "approved"}});
  // This is a marker that the server replaces with its own time on writing, so one value can serve
  // both import records.
  const cloud::Value now = cloud::FieldValue::serverTimestamp();
  // The counts agree with each other: 38 added and 2 failed out of 40.
  store("schools/s1/student_imports/b1",
        {{"uploadedByName", "Meena Sharma"}, {"fileName", "class8.xlsx"}, {"successCount", 38}, {"totalStudents", 40},
         {"failedCount", 2}, {"createdStudentIds", cloud::Array{cloud::Value("st1")}}, {"uploadedAt", now}});
  store("schools/s1/staff_imports/b1",
        {{"importType", "teacher"}, {"uploadedByName", "Meena Sharma"}, {"fileName", "teachers.xlsx"},
         {"successCount", 12}, {"totalRecords", 12}, {"createdStaffIds", cloud::Array{cloud::Value("m1")}},
         {"uploadedAt", now}});
  // An ASSERT inside the lambda ends only the current shot; the remaining languages and sizes
  // still run.
  forEachScreenShot([&](const ScreenShot& shot) {
    StudentBulkImportPage* students = openStudents(shot.windowSize());
    ASSERT_TRUE(students);
    // The file is set before the page asks for one, and the await returns after the page has dealt
    // with it, so the picture shows loaded rows. The QPointer turns null if the page is destroyed
    // meanwhile.
    pick("class8_students.csv", mixedStudents());
    await(StudentBulkImportPage::pickFile(QPointer<StudentBulkImportPage>(students)));
    picture("students_import", shot);
    students->tabs()->setCurrentIndex(1);
    // History arrives asynchronously after the tab change; one card is expected because one import
    // record was stored.
    spinUntil([students] { return students->history()->cardCount() == 1; });
    picture("students_history", shot);
    students->tabs()->setCurrentIndex(2);
    spinUntil([students] { return students->studentCount() == 1; });
    picture("students_export", shot);

    PersonnelBulkImportPage* personnel = openPersonnel(shot.windowSize());
    ASSERT_TRUE(personnel);
    // Five generated teachers and one row with an empty second column make six rows. No tab is
    // chosen first, so this picture shows the tab the page opens on.
    pick("teachers.csv", teacherCsv(5) + "R,,123,Male,,,,,\n");
    await(PersonnelBulkImportPage::pickStaffFile(QPointer<PersonnelBulkImportPage>(personnel),
                                                 PersonnelImportKind::teacher));
    picture("personnel_teachers", shot);
    pick("parents.csv", parentCsv(3) + "Kavita Devi,97000000009,Aunt,NOPE\n");
    await(PersonnelBulkImportPage::pickParentFile(QPointer<PersonnelBulkImportPage>(personnel)));
    // The parents' file is loaded before its tab is selected, so the load does not depend on which
    // tab is in front.
    personnel->tabs()->setCurrentIndex(2);
    picture("personnel_parents", shot);
    personnel->tabs()->setCurrentIndex(3);
    spinUntil([personnel] { return personnel->staffHistory()->cardCount() == 1; });
    picture("personnel_history", shot);
    personnel->tabs()->setCurrentIndex(4);
    // The heading may not exist yet, hence the null check before its text is read. The count of 1
    // comes from m1, the only staff document stored.
    spinUntil([personnel] {
      const auto* heading = personnel->findChild<AppText*>("staffExportHeading");
      return heading && heading->biText().text().startsWith("Teachers: 1");
    });
    picture("personnel_export", shot);
    // Closing here makes the next shot begin with a new window in its own size and language.
    routed.close();
  });
}
