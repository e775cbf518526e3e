/*
 * Checks how a sheet of parents becomes ParentImportRow records, and how the template matches that
 * reading. CSV text and a workbook go straight to ParentExcelImportService, while the last test
 * goes through the picker of ParentBulkImportService. The template's own headers are fed back to
 * the reader, so a header that the reader does not know shows up as a field without its value.
 * Each test builds its own input and can run alone.
 */
#include "core/people/import_sheet.h"
#include "features/parent_management/data/parent_bulk_import_service.h"
#include "features/parent_management/data/parent_excel_import_service.h"
#include "features/parent_management/data/parent_import_template_service.h"

#include "support/import_files.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(ParentImportTest, RowsReadTheirFieldsAndOnlyCsvNamesAreCsv) {
  const ParentExcelImportService reader;
  // Sunil's line has six cells for seven headers, and its roll cell is empty. Both the empty cell
  // and the missing last one are expected as nullopt.
  const ParentImportResult read = reader.parseBytes(
      "Name,Phone,Relation,Admission,Student Roll,Student ID,Alt Mobile\n"
      "Sunil,9000000003,father,A-12,,SCH-1\n"
      ",,,,,\n"
      "Meena,9000000004,mother,A-13,7,,9000000005\n",
      "parents.csv");
  ASSERT_EQ(read.rows.size(), 2);
  EXPECT_EQ(read.rows[0].parentName, "Sunil");
  EXPECT_EQ(read.rows[0].mobile, "9000000003");
  EXPECT_EQ(read.rows[0].studentAdmissionNumber, "A-12");
  EXPECT_EQ(read.rows[0].studentRollNumber, std::nullopt);
  EXPECT_EQ(read.rows[0].studentIdCode, "SCH-1");
  EXPECT_EQ(read.rows[0].alternateMobile, std::nullopt);
  // The row of bare commas is dropped but still counted: the header is row 1, Sunil 2, the blank
  // row 3 and Meena 4. The index therefore points at the row in the user's file.
  EXPECT_EQ(read.rows[1].rowIndex, 4);
  EXPECT_EQ(read.rows[1].studentRollNumber, "7");
  EXPECT_EQ(read.rows[1].alternateMobile, "9000000005");
  EXPECT_EQ(read.validCount, 2);

  // Apart from its length this is the same kind of text as above; the .txt name alone is enough to
  // refuse it.
  EXPECT_THROW(reader.parseBytes("Name,Phone\nSunil,1\n", "parents.txt"), ImportFileError);
}

TEST(ParentImportTest, TheTemplateHoldsItsHeadersAndReadsBackIntoEveryField) {
  // Created before the download, so that shared() holds the one share it causes.
  lumora::test::ImportTemplateScope scope(lumora::test::freshDir("parent-template"));
  const ShareOutcome written = lumora::test::await(ParentImportTemplateService().downloadTemplate());
  EXPECT_EQ(written.path, QDir(QDir::tempPath()).filePath("Tessaro_Parent_Import_Template.xlsx"));
  ASSERT_EQ(scope.shared().size(), 1u);
  EXPECT_EQ(scope.shared()[0].text, QString());
  XlsxWorkbook book = lumora::test::importTemplateBook(written.path);
  ASSERT_EQ(book.sheets().size(), 1u);
  EXPECT_EQ(book.sheets()[0].name(), "Parent Import");
  const QStringList& headers = ParentImportTemplateService::headers();
  EXPECT_EQ(headers.size(), 10);
  EXPECT_EQ(lumora::test::importSheetRow(book.sheets()[0], 0), headers);
  // The template has its header row and no sample rows that could be imported by mistake.
  EXPECT_EQ(book.sheets()[0].rowCount(), 1);

  // Each cell holds its own column number, so column 3 carries "v3" and has to arrive in the
  // admission number. Two headers read into each other's fields would fail below.
  std::vector<QVariantList> rows(2);
  for (qsizetype c = 0; c < headers.size(); ++c) {
    rows[0] << headers[c];
    rows[1] << QStringLiteral("v%1").arg(c);
  }
  const ParentImportRow row = ParentExcelImportService().parseBytes(lumora::test::importWorkbook(rows), "p.xlsx").rows.at(0);
  // Listed in the order of headers(), because the loop compares by position. A new or moved
  // template column has to be changed here too.
  const std::vector<std::optional<QString>> fields{row.parentName,      row.mobile,          row.relation,
                                                   row.studentAdmissionNumber, row.studentRollNumber,
                                                   row.studentIdCode,   row.email,           row.address,
                                                   row.occupation,      row.alternateMobile};
  for (size_t c = 0; c < fields.size(); ++c) EXPECT_EQ(fields[c], QStringLiteral("v%1").arg(c)) << headers[c].toStdString();
}

TEST(ParentImportTest, PickAndParseReadsThePickedFile) {
  lumora::test::ImportPickerScope files("parent-pick");
  ParentBulkImportService& service = files.container->read(parentBulkImportServiceProvider);
  // Nothing has been picked yet, and that gives nullopt rather than an error.
  EXPECT_EQ(lumora::test::await(service.pickAndParse()), std::nullopt);

  files.pick("Parents.csv", "Parent Name,Mobile Number\nSunil,9000000003\n");
  const std::optional<ParentImportResult> read = lumora::test::await(service.pickAndParse());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->fileName, "Parents.csv");
  ASSERT_EQ(read->rows.size(), 1);
  EXPECT_EQ(read->rows[0].mobile, "9000000003");
}

}  // namespace
