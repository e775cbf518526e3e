// The student, staff and parent exports: the files they leave in the documents folder, read back.
#include "core/export/csv_writer.h"
#include "core/export/xlsx_reader.h"
#include "core/pdf/pdf_font_service.h"
#include "features/parent_management/data/parent_export_service.h"
#include "features/staff_management/data/staff_export_service.h"
#include "features/student_management/data/student_export_service.h"
#include "kit/paths.h"

#include "support/test_util.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <poppler-qt6.h>

#include <cmath>
#include <memory>

namespace {

using lumora::test::await;

// A file that can't be opened is recorded as a failure but does not stop the test. The bytes then
// come back empty, so a comparison with expected content fails as well.
QByteArray exportedBytes(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

QString exportedFile(const QString& name) { return QDir(kit::documentsFolder()).filePath(name); }

// Checks that the workbook was read and holds exactly one sheet. The sheet comes back by
// reference, so callers keep the read result in a local for as long as they look at its cells.
const XlsxSheet& exportedSheet(const std::optional<XlsxWorkbook>& book) {
  EXPECT_TRUE(book);
  EXPECT_EQ(book->sheets().size(), 1u);
  return book->sheets().front();
}

// Section, father's name and address are left unset. The CSV test still expects "A" in the section
// column, and the workbook test expects the address cell to be empty.
StudentProfile exportStudent(const QString& code, const QString& name) {
  StudentProfile s;
  s.studentIdCode = code;
  s.name = name;
  s.rollNumber = "7";
  s.className = "Class_8";
  s.parentMobile = "+91 98765 43210";
  return s;
}

// The codes use the first three letters of the name: "Kavita" gives "GSS-S-Kav" and "E-Kav". Every
// "Member n" therefore shares one code, so these lists can't be told apart by code.
StaffProfile exportMember(const QString& name, StaffType type, std::optional<QString> designation = std::nullopt) {
  StaffProfile m;
  m.staffIdCode = "GSS-S-" + name.left(3);
  m.employeeId = "E-" + name.left(3);
  m.name = name;
  m.type = type;
  m.designation = std::move(designation);
  m.mobile = "9876543210";
  return m;
}

// Poppler returns no document for bytes it can't parse. pages() is then 0 and text() is empty, but
// pageSize() needs a document, so tests assert the page count before asking for a size.
struct ExportedPdf {
  std::unique_ptr<Poppler::Document> doc;
  explicit ExportedPdf(const QString& path) : doc(Poppler::Document::loadFromData(exportedBytes(path))) {}
  int pages() const { return doc ? doc->numPages() : 0; }
  QSizeF pageSize(int i) const { return std::unique_ptr<Poppler::Page>(doc->page(i))->pageSizeF(); }
  QString text() const {
    QString all;
    // A null rectangle makes Poppler return the text of the whole page.
    for (int i = 0; i < pages(); ++i) all += std::unique_ptr<Poppler::Page>(doc->page(i))->text(QRectF()) + '\n';
    return all;
  }
};

class PeopleExportTest : public ::testing::Test {
 protected:
  // Waits for the fonts once for the whole suite, so they are loaded before the first PDF is
  // exported.
  static void SetUpTestSuite() { QCoro::waitFor(PdfFontService::ensureLoaded()); }
};

TEST(CsvWriterTest, QuotesOnlyWhatNeedsItAndDisarmsFormulas) {
  struct Case {
    QString in;
    QString out;
  };
  // The two treatments can combine: "\rx" gets the apostrophe and is then quoted for its carriage
  // return, while "\tx" gets the apostrophe alone. A leading plus or minus is left as it is when a
  // phone number or a plain number follows.
  const Case cases[] = {
      {"Asha", "Asha"},
      {"Ab, Cd", "\"Ab, Cd\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"=SUM(A1:A3)", "'=SUM(A1:A3)"},
      {"@cmd", "'@cmd"},
      {"\tx", "'\tx"},
      {"\rx", "\"'\rx\""},
      {"+91 98765 43210", "+91 98765 43210"},
      {"-5", "-5"},
      {"", ""},
      {"छात्र", "छात्र"},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvWriter::field(c.in), c.out) << c.in.toStdString();
  // Each record ends in CRLF, the last one too, and a short record is not padded to the width of
  // the first.
  EXPECT_EQ(CsvWriter::encode({{"a", "b"}, {"c"}}), QByteArray("a,b\r\nc\r\n"));
}

TEST_F(PeopleExportTest, StudentCsvHasItsHeaderCrLfLinesAndIsReplacedByTheNextExport) {
  StudentExportService service;
  const ShareOutcome first = await(service.exportCsv({exportStudent("GSS-1", "Ab, Cd"), exportStudent("GSS-2", "Riya")}));
  EXPECT_EQ(first.path, exportedFile("students_export.csv"));
  EXPECT_EQ(exportedBytes(first.path),
            QByteArray("Student ID,Name,Roll,Class,Section,Parent Mobile\r\n"
                       "GSS-1,\"Ab, Cd\",7,Class_8,A,+91 98765 43210\r\n"
                       "GSS-2,Riya,7,Class_8,A,+91 98765 43210\r\n"));
  // An empty list still writes the header. Had the file been appended to, the two students of the
  // first export would still be in it.
  const ShareOutcome second = await(service.exportCsv({}));
  EXPECT_EQ(second.path, first.path);
  EXPECT_EQ(exportedBytes(second.path), QByteArray("Student ID,Name,Roll,Class,Section,Parent Mobile\r\n"));
}

TEST_F(PeopleExportTest, StudentWorkbookAndPdfHoldTheListAlone) {
  StudentExportService service;
  StudentProfile asha = exportStudent("GSS-1", "आशा वर्मा");
  // Unlike in the CSV, the value must reach the workbook unchanged, with no apostrophe in front.
  asha.fatherName = "=cmd";
  await(service.exportExcel({asha}));
  const XlsxReadResult read = readXlsxFile(exportedFile("students_export.xlsx"));
  const XlsxSheet& sheet = exportedSheet(read.workbook);
  EXPECT_EQ(sheet.name(), "Students");
  // Rows and columns count from 0. Row 0 is the header, so the first student is on row 1.
  EXPECT_EQ(sheet.cell(0, 11), QVariant("Address"));
  EXPECT_EQ(sheet.cell(1, 2), QVariant("7")) << "a text cell, not a number";
  EXPECT_EQ(sheet.cell(1, 6), QVariant("=cmd")) << "text, never a formula";
  EXPECT_FALSE(sheet.cell(1, 11).isValid());

  await(service.exportPdf({asha}));
  const ExportedPdf pdf(exportedFile("students_export.pdf"));
  ASSERT_EQ(pdf.pages(), 1);
  EXPECT_TRUE(pdf.text().contains("Student List"));
  EXPECT_TRUE(pdf.text().contains("आशा")) << "Devanagari names print";
}

TEST_F(PeopleExportTest, StaffListsNameTheRoleAndFlowOverLandscapeA4Pages) {
  StaffExportService service;
  QList<StaffProfile> staff{exportMember("Kavita", StaffType::labAssistant),
                            exportMember("Mohan", StaffType::teacher, QString("Senior Teacher"))};
  // Given with a time of day, to show that the sheet keeps only the date, "2021-07-05".
  staff[0].joiningDate = kit::LocalDateTime(2021, 7, 5, 10, 30);
  for (int i = 0; i < 98; ++i) staff << exportMember(QString("Member %1").arg(i), StaffType::peon);
  await(service.exportPdf(staff));
  const ExportedPdf pdf(exportedFile("staff_export.pdf"));
  ASSERT_GT(pdf.pages(), 1) << "100 staff flow onto more pages";
  for (int i = 0; i < pdf.pages(); ++i) {
    // A4 in points on its long side: 297 mm / 25.4 * 72 = 841.89 wide and 210 mm / 25.4 * 72 =
    // 595.28 high.
    EXPECT_NEAR(pdf.pageSize(i).width(), 841.8898, 0.01) << i;
    EXPECT_NEAR(pdf.pageSize(i).height(), 595.2756, 0.01) << i;
  }
  EXPECT_TRUE(pdf.text().contains("Lab Assistant"));
  EXPECT_TRUE(pdf.text().contains("Senior Teacher"));

  // The title sets both the file name and the sheet name, and does not filter: the lab assistant
  // stays in the "Teachers" list. Without a title they are "staff_export.xlsx" and "Staff".
  const ShareOutcome teachers = await(service.exportExcel(staff.mid(0, 2), "Teachers"));
  EXPECT_EQ(teachers.path, exportedFile("teachers_export.xlsx"));
  const XlsxReadResult read = readXlsxFile(teachers.path);
  const XlsxSheet& sheet = exportedSheet(read.workbook);
  EXPECT_EQ(sheet.name(), "Teachers");
  // Kavita has no designation, so the role column falls back to the label of her staff type.
  EXPECT_EQ(sheet.cell(1, 3), QVariant("Lab Assistant"));
  EXPECT_EQ(sheet.cell(1, 8), QVariant("2021-07-05"));
  EXPECT_FALSE(sheet.cell(2, 8).isValid()) << "no joining date, empty";
  EXPECT_EQ(await(service.exportExcel({})).path, exportedFile("staff_export.xlsx"));
  EXPECT_EQ(exportedSheet(readXlsxFile(exportedFile("staff_export.xlsx")).workbook).name(), "Staff");
}

TEST_F(PeopleExportTest, ParentExportsListTheChildrenAndKeepMobilesAsWritten) {
  ParentProfile parent;
  parent.name = "Sunil";
  parent.mobile = "+91 90000 00001";
  parent.relation = "Father";
  parent.childIds = {"c1", "c2"};
  ParentExportService service;
  await(service.exportExcel({parent}));
  const XlsxReadResult read = readXlsxFile(exportedFile("parents_export.xlsx"));
  const XlsxSheet& sheet = exportedSheet(read.workbook);
  EXPECT_EQ(sheet.name(), "Parents");
  EXPECT_EQ(sheet.cell(0, 4), QVariant("Children"));
  EXPECT_EQ(sheet.cell(1, 4), QVariant("c1, c2"));
  await(service.exportCsv({parent}));
  // The CSV has no children column, unlike the workbook. The missing email leaves the line ending
  // in a comma.
  EXPECT_EQ(exportedBytes(exportedFile("parents_export.csv")),
            QByteArray("Name,Mobile,Relation,Email\r\nSunil,+91 90000 00001,Father,\r\n"));
}

}  // namespace
