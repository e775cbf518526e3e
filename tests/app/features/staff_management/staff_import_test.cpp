/*
 * Checks how the rows of a CSV text or a workbook become StaffImportRow values, and that the
 * templates offered for download can be filled in and read back. The reading cases hand bytes, a
 * file name and a PersonnelImportKind straight to StaffExcelImportService::parseBytes; the name
 * settles whether the bytes are taken as CSV, and the kind settles which columns are kept. The
 * template case copies the written headers into a new workbook, adds one filled row and parses
 * that. The last case reaches the same result through the bulk import service and a picked file.
 */
#include "core/people/import_sheet.h"
#include "features/staff_management/data/staff_bulk_import_service.h"
#include "features/staff_management/data/staff_excel_import_service.h"
#include "features/staff_management/data/staff_import_template_service.h"

#include "support/import_files.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using lumora::test::importWorkbook;

TEST(StaffImportTest, TeachersReadSubjectAndClassTeacherAndStaffNeither) {
  // The same bytes are parsed once for each kind, so a difference between the two results can only
  // come from the kind. The quotes around 25,000 keep its comma from ending the cell.
  const QByteArray csv =
      "Teacher Name,Employee ID,Subject,Class Teacher Of,Salary\n"
      "Asha,E1,Maths,Class_8,\"25,000\"\n"
      "Ravi,E2,Hindi,,25k\n"
      "Meena,E3,,,1e3\n";
  const StaffImportResult teachers = StaffExcelImportService::parseBytes(csv, "t.csv", PersonnelImportKind::teacher);
  ASSERT_EQ(teachers.rows.size(), 3);
  EXPECT_EQ(teachers.kind, PersonnelImportKind::teacher);
  EXPECT_EQ(teachers.rows[0].subject, "Maths");
  EXPECT_EQ(teachers.rows[0].classTeacherOf, "Class_8");
  EXPECT_EQ(teachers.rows[0].salary, 25000);
  // A salary has to be a number as a whole: "25k" gives none instead of 25, while the exponent
  // form "1e3" in the next row gives 1000.
  EXPECT_EQ(teachers.rows[1].salary, std::nullopt);
  EXPECT_EQ(teachers.rows[1].classTeacherOf, std::nullopt);
  EXPECT_EQ(teachers.rows[2].salary, 1000);

  const StaffImportResult staff = StaffExcelImportService::parseBytes(csv, "s.csv", PersonnelImportKind::staff);
  ASSERT_EQ(staff.rows.size(), 3);
  EXPECT_EQ(staff.rows[0].kind, PersonnelImportKind::staff);
  // The name is found under "Teacher Name" even when staff are read, while the subject and class
  // in the same line are dropped.
  EXPECT_EQ(staff.rows[0].name, "Asha");
  EXPECT_EQ(staff.rows[0].subject, std::nullopt);
  EXPECT_EQ(staff.rows[0].classTeacherOf, std::nullopt);
  EXPECT_EQ(staff.rows[0].salary, 25000);
}

TEST(StaffImportTest, SalaryCellsThatAreNoFiniteNumberGiveNone) {
  for (const char* cell : {"", "25k", "NaN", "inf", "-Infinity", "1,2,3x"}) {
    // The cell is quoted so that the commas of "1,2,3x" stay within the Salary column. The row
    // must survive a bad salary, hence the check for one row before its field is read.
    const QByteArray csv = QByteArray("Staff Name,Salary\nRavi,\"") + cell + "\"\n";
    const StaffImportResult read = StaffExcelImportService::parseBytes(csv, "s.csv", PersonnelImportKind::staff);
    ASSERT_EQ(read.rows.size(), 1) << cell;
    EXPECT_EQ(read.rows[0].salary, std::nullopt) << cell;
  }
}

TEST(StaffImportTest, OnlyCsvNamesAreReadAsCsv) {
  const QByteArray csv = "Teacher Name,Employee ID\nAsha,E1\n";
  try {
    // The call has to throw. If it returns, the next line records the failure, since nothing else
    // here would notice.
    StaffExcelImportService::parseBytes(csv, "people.txt", PersonnelImportKind::teacher);
    ADD_FAILURE() << "CSV text under another name is read as a workbook";
  } catch (const ImportFileError& e) {
    EXPECT_EQ(e.message(), "Only .xlsx workbooks can be read");
  }
  // The same .txt name with real workbook bytes is read, so it was the content that was refused
  // above, not the extension.
  const StaffImportResult read = StaffExcelImportService::parseBytes(
      importWorkbook({{"Teacher Name", "Employee ID", "Mobile Number"}, {"Asha", "E1", 9000000001.0}}),
      "people.txt", PersonnelImportKind::teacher);
  ASSERT_EQ(read.rows.size(), 1);
  // The mobile is stored as a number in the sheet and must come back as plain digits, without a
  // decimal point or an exponent.
  EXPECT_EQ(read.rows[0].mobile, "9000000001");
  // Rows are counted as a spreadsheet shows them: the header is row 1, so the first person is row
  // 2.
  EXPECT_EQ(read.rows[0].rowIndex, 2);
}

// The written template: its one sheet, its headers, and a filled row read back field by field.
void staffImportTemplateRoundTrip(const ShareOutcome& written, const QString& sheetName,
                                  const QStringList& headers, PersonnelImportKind kind) {
  XlsxWorkbook book = lumora::test::importTemplateBook(written.path);
  ASSERT_EQ(book.sheets().size(), 1u);
  const XlsxSheet& sheet = book.sheets()[0];
  EXPECT_EQ(sheet.name(), sheetName);
  EXPECT_EQ(lumora::test::importSheetRow(sheet, 0), headers);
  EXPECT_EQ(sheet.rowCount(), 1) << "no second row";

  std::vector<QVariantList> rows(2);
  for (qsizetype c = 0; c < headers.size(); ++c) {
    rows[0] << headers[c];
    // Each text cell carries its own column number, so the third header gets "v2" and a field
    // filled from the wrong column shows up. Salary gets a number, because text such as "v5" would
    // be read as no salary.
    rows[1] << (headers[c] == "Salary" ? QVariant(18000) : QVariant(QStringLiteral("v%1").arg(c)));
  }
  const StaffImportRow row = StaffExcelImportService::parseBytes(importWorkbook(rows), "f.xlsx", kind).rows.at(0);
  const std::vector<std::pair<QString, std::optional<QString>>> fields{
      {"Teacher Name", row.name},          {"Staff Name", row.name},
      {"Employee ID", row.employeeId},     {"Mobile Number", row.mobile},
      {"Email", row.email},                {"Gender", row.gender},
      {"Date of Birth", row.dateOfBirth},  {"Qualification", row.qualification},
      {"Subject", row.subject},            {"Designation", row.designation},
      {"Joining Date", row.joiningDate},   {"Aadhaar Number", row.aadhaar},
      {"Address", row.address},            {"Experience", row.experience},
      {"Blood Group", row.bloodGroup},     {"Photo URL", row.photoUrl},
      {"Class Teacher Of", row.classTeacherOf}, {"Emergency Contact", row.emergencyContact},
  };
  for (const auto& [header, value] : fields) {
    const qsizetype c = headers.indexOf(header);
    // One table serves both templates: a header that this template lacks gives -1 and is passed
    // over. A column added to a template is compared only once it has an entry in the table.
    if (c < 0) continue;
    EXPECT_EQ(value, QStringLiteral("v%1").arg(c)) << header.toStdString();
  }
  if (headers.contains("Salary")) EXPECT_EQ(row.salary, 18000);
}

TEST(StaffImportTest, TheTeacherAndStaffTemplatesHoldTheirHeadersAndReadBack) {
  // The scope records what is shared and is read at the end, so it has to outlive both downloads.
  lumora::test::ImportTemplateScope scope(lumora::test::freshDir("staff-template"));
  StaffImportTemplateService templates;
  const ShareOutcome teacher = lumora::test::await(templates.downloadTeacherTemplate());
  EXPECT_EQ(teacher.path, QDir(QDir::tempPath()).filePath("Tessaro_Teacher_Import_Template.xlsx"));
  EXPECT_EQ(StaffImportTemplateService::teacherHeaders().size(), 16);
  staffImportTemplateRoundTrip(teacher, "Teacher Import", StaffImportTemplateService::teacherHeaders(),
                               PersonnelImportKind::teacher);

  const ShareOutcome staff = lumora::test::await(templates.downloadStaffTemplate());
  EXPECT_EQ(staff.path, QDir(QDir::tempPath()).filePath("Tessaro_Staff_Import_Template.xlsx"));
  EXPECT_EQ(StaffImportTemplateService::staffHeaders().size(), 10);
  staffImportTemplateRoundTrip(staff, "Staff Import", StaffImportTemplateService::staffHeaders(),
                               PersonnelImportKind::staff);

  ASSERT_EQ(scope.shared().size(), 2u);
  EXPECT_EQ(scope.shared()[0].text, QString()) << "shared without a text";
  EXPECT_EQ(scope.shared()[1].path, staff.path);
}

TEST(StaffImportTest, PickAndParseReadsThePickedFileForTheKind) {
  lumora::test::ImportPickerScope files("staff-pick");
  StaffBulkImportService& service = files.container->read(staffBulkImportServiceProvider);
  // With no file picked yet the answer is nullopt, which a caller can tell apart from a file
  // without rows.
  EXPECT_EQ(lumora::test::await(service.pickAndParse(PersonnelImportKind::staff)), std::nullopt);

  files.pick("Staff.csv", "Staff Name,Employee ID,Subject\nRavi,E7,Maths\n");
  const std::optional<StaffImportResult> read = lumora::test::await(service.pickAndParse(PersonnelImportKind::staff));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->kind, PersonnelImportKind::staff);
  EXPECT_EQ(read->fileName, "Staff.csv");
  ASSERT_EQ(read->rows.size(), 1);
  // The picked file does hold "Maths" under Subject; its absence here shows that the kind was
  // passed on to the parser.
  EXPECT_EQ(read->rows[0].subject, std::nullopt);
}

}  // namespace
