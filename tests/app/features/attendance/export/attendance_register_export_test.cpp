// The register's documents read back: the spreadsheet with the project's reader (columns, tallies,
// looks, the file name), and the printed pages with poppler (page size, the repeated heading, the
// page numbers, Devanagari).
#include "core/export/xlsx_reader.h"
#include "features/attendance/data/attendance_register_export_service.h"
#include "kit/paths.h"

#include "../../timetable/export/printed_pdf.h"
#include "support/qpdf_check.h"
#include "support/app_fixture.h"
#include "support/fake_printing.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

using namespace lumora::test;
using timetable_export_test::PrintedPdf;
using S = AttendanceStatus;
using Register = AttendanceRegisterExportService::Register;

// The roll number is the id without its first letter, so "s01" has roll number "01".
Student student(const QString& id, const QString& name, const QString& father = "Ramesh") {
  return Student{.id = id,
                 .name = name,
                 .className = "Class_8",
                 .rollNumber = id.mid(1),
                 .fatherName = father,
                 .gender = "Male",
                 .category = "OBC"};
}

// Given only to the printed register. The workbook test leaves the school empty, and its heading
// therefore falls back to "Lumora" and "UDISE: -".
School school() {
  School s;
  s.name = "राजकीय उच्च माध्यमिक विद्यालय";
  s.udiseCode = "08120301234";
  return s;
}

class AttendanceRegisterExportTest : public BoxesFixture {
 protected:
  // The print fonts are loaded before each test, because the pages are drawn with Devanagari text
  // that is read back afterwards.
  void SetUp() override {
    BoxesFixture::SetUp();
    timetable_export_test::loadPrintFonts();
  }
};

TEST_F(AttendanceRegisterExportTest, TheLeapFebruaryWorkbookHasTwentyNineDaysAndTheTallies) {
  // The day in the month field does not matter: 10 February still gives the whole month. The class
  // name keeps its underscores in the file name but is shown as "Class 10 A" in the sheet.
  Register sheet{.className = "Class_10_A",
                 .month = QDate(2024, 2, 10),
                 .students = {student("s01", "Aarav"), student("s02", "Priya")},
                 .teacherName = "Asha Verma"};
  // 10 present, 2 late, 3 absent, 1 leave, 1 medical: P 12, A 3, L 2, 12 of 17 = 71%.
  for (int d = 1; d <= 10; ++d) sheet.marks["s01"][d] = S::present;
  sheet.marks["s01"][11] = sheet.marks["s01"][12] = S::late;
  sheet.marks["s01"][13] = sheet.marks["s01"][14] = sheet.marks["s01"][15] = S::absent;
  // Leave and medical have no tally of their own and count only among the 17 marked days, whereas
  // a late day counts both as present and as late.
  sheet.marks["s01"][16] = S::leave;
  sheet.marks["s01"][29] = S::medical;
  const QString path = await(AttendanceRegisterExportService::exportExcel(sheet));
  EXPECT_EQ(path, QDir(kit::documentsFolder()).filePath("Attendance_Register_Class_10_A_February_2024.xlsx"));

  const XlsxReadResult read = readXlsxFile(path);
  ASSERT_TRUE(read.workbook) << read.error.toStdString();
  ASSERT_EQ(read.workbook->sheets().size(), 1u);
  const XlsxSheet& out = read.workbook->sheets()[0];
  EXPECT_EQ(out.name(), "Register February 2024");
  EXPECT_EQ(out.cell(0, 0), QVariant("Lumora"));
  EXPECT_EQ(out.format(0, 0), (XlsxCellFormat{.bold = true, .fontSize = 14}));
  EXPECT_EQ(
      out.cell(1, 0),
      QVariant("UDISE: -   |   Class: Class 10 A   |   Month: February 2024   |   Teacher: Asha Verma"));
  // Five columns come before the days, so day d stands in column 4 + d and day 29 in column 33.
  // The four tallies follow at once in columns 34 to 37, so a longer month moves them to the
  // right.
  EXPECT_EQ(out.cell(3, 33), QVariant("29"));
  EXPECT_EQ(out.cell(3, 34), QVariant("Present"));
  EXPECT_EQ(out.cell(3, 37), QVariant("%"));
  EXPECT_FALSE(out.cell(3, 38).isValid());
  // 4 February 2024 was a Sunday.
  const XlsxCellFormat blue{.bold = true, .fontColor = 0xFFFFFFFF, .fill = 0xFF1565C0, .centred = true};
  const XlsxCellFormat red{.bold = true, .fontColor = 0xFFFFFFFF, .fill = 0xFFC62828, .centred = true};
  // The remainder 4 picks days 4, 11, 18 and 25, the Sundays, whose headings are red.
  for (int d = 1; d <= 29; ++d) EXPECT_EQ(out.format(3, 4 + d), d % 7 == 4 ? red : blue) << d;
  EXPECT_EQ(out.columnWidth(1), 22.0);
  // Column 5 is day 1.
  EXPECT_EQ(out.columnWidth(5), 4.0);

  const QList<QVariant> first{out.cell(4, 34), out.cell(4, 35), out.cell(4, 36), out.cell(4, 37)};
  // The three counts are stored as numbers, while the percentage is text.
  EXPECT_EQ(first, (QList<QVariant>{12.0, 3.0, 2.0, QString("71%")}));
  // Column 15 is day 11, the first of the two late days; late is written as T.
  EXPECT_EQ(out.cell(4, 5 + 10), QVariant("T"));
  EXPECT_EQ(out.format(4, 5 + 10).fontColor, 0xFF2E7D32u);
  EXPECT_EQ(out.cell(4, 4 + 29), QVariant("M"));
  // The student without marks: empty days, 0, 0, 0 and "-".
  for (int d = 1; d <= 29; ++d) EXPECT_FALSE(out.cell(5, 4 + d).isValid()) << d;
  // With no marked day there is nothing to divide by, so the percentage is a dash and not 0%.
  const QList<QVariant> second{out.cell(5, 34), out.cell(5, 35), out.cell(5, 36), out.cell(5, 37)};
  EXPECT_EQ(second, (QList<QVariant>{0.0, 0.0, 0.0, QString("-")}));
  EXPECT_EQ(out.cell(8, 0), QVariant("Teacher Signature: _______________________"));
  // The division drops the remainder: 29 / 2 + 5 is 14 + 5, column 19.
  EXPECT_EQ(out.cell(8, 29 / 2 + 5), QVariant("Principal Signature: _______________________"));
}

TEST_F(AttendanceRegisterExportTest, AClassNameNeverLeavesTheDocumentsFolder) {
  // The names hold a step to the parent folder, both kinds of slash, and nothing but dots.
  // Whatever file name comes out, the file must exist directly in the documents folder.
  for (const QString& name : {QStringLiteral("../x"), QStringLiteral("a/b\\c"), QStringLiteral("..")}) {
    const Register sheet{.className = name, .month = QDate(2025, 3, 1), .students = {student("s01", "A")}};
    const QString path = await(AttendanceRegisterExportService::exportExcel(sheet));
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(kit::documentsFolder()).absolutePath())
        << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
  }
}

TEST_F(AttendanceRegisterExportTest, FortyStudentsRunOverLandscapePagesEachWithItsHeadingAndNumber) {
  Register sheet{
      .className = "Class_8", .month = QDate(2025, 3, 5), .school = school(), .teacherName = "Asha Verma"};
  for (int i = 1; i <= 40; ++i) {
    // Pads the number to two digits, so 7 becomes "s07".
    const QString id = QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0'));
    sheet.students << student(id, i == 1 ? QStringLiteral("आरव शर्मा") : "Student " + id);
    sheet.marks[id][1] = S::present;
    sheet.marks[id][3] = S::absent;
  }
  const PrintedPdf pdf(await(AttendanceRegisterExportService::_buildPdf(sheet)));
  ASSERT_TRUE(pdf.ok());
  // Only a lower bound, since the exact number of pages depends on the row height and the fonts.
  ASSERT_GE(pdf.pages(), 2);
  for (int p = 0; p < pdf.pages(); ++p) {
    // A4 on its side in points: 297 mm is 841.89 and 210 mm is 595.28.
    EXPECT_NEAR(pdf.pageSize(p).width(), 841.89, 0.01);
    EXPECT_NEAR(pdf.pageSize(p).height(), 595.28, 0.01);
    const QString text = pdf.text(p);
    EXPECT_TRUE(text.contains("राजकीय उच्च माध्यमिक विद्यालय")) << p;
    EXPECT_TRUE(
        text.contains("UDISE: 08120301234 | Class: Class 8 | Month: March 2025 | Teacher: Asha Verma"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Page %1 / %2").arg(p + 1).arg(pdf.pages()))) << p;
  }
  EXPECT_TRUE(pdf.text(0).contains("आरव शर्मा"));
  // The headings are matched as whole words. Searching the page's full text for "1" would also
  // succeed inside "10" or "31".
  const QStringList words = pdf.texts(0);
  for (const char* header : {"Roll", "Father's", "Gen", "Cat", "1", "30", "31", "%"})
    EXPECT_TRUE(words.contains(QString::fromUtf8(header))) << header;
  // The signature line is looked for on the last page, after the final student.
  EXPECT_TRUE(pdf.text(pdf.pages() - 1).contains("Principal Signature: ____________________"));
  EXPECT_FALSE(pdf.picture("attendance_register/register_pdf").isEmpty());
  LUMORA_EXPECT_QPDF_PASSES(pdf.bytes());
}

TEST_F(AttendanceRegisterExportTest, PrintingHandsThePdfToTheDialogAndFailsWithoutOne) {
  FakePrinting printing;
  const Register sheet{.className = "Class_8", .month = QDate(2025, 3, 5), .students = {student("s01", "A")}};
  // The fake dialog closes by itself, as nobody is there to end the wait.
  printing.closeAtOnce = true;
  await(AttendanceRegisterExportService::printOrShare(&printing, sheet));
  ASSERT_EQ(printing.jobs.size(), 1);
  EXPECT_EQ(printing.jobs[0].name, "Attendance_Register_Class_8");
  EXPECT_TRUE(PrintedPdf(printing.jobs[0].pdf).ok());
  // A missing printing service is reported as an exception through the awaited result, so the
  // caller hears of it.
  EXPECT_THROW(await(AttendanceRegisterExportService::printOrShare(nullptr, sheet)), std::runtime_error);
}

}  // namespace
