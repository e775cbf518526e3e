/*
 * Feeds sheets to the student import as bytes and checks the rows that come out: sheet row
 * numbers, header matching, normalised classes and yes/no cells, and the messages for files that
 * cannot be read. Parsing skips blank rows but keeps incomplete ones without reporting errors on
 * them. The template test goes the other way round: it writes the workbook, reads it back and
 * fills its columns, so headers and parser must agree. The last test puts the file picker in front
 * of the parser, where a cancelled pick and a broken file end differently.
 */
#include "core/people/import_sheet.h"
#include "features/student_management/data/student_bulk_import_service.h"
#include "features/student_management/data/student_excel_import_service.h"
#include "features/student_management/data/student_import_template_service.h"
#include "kit/zip_writer.h"

#include "support/import_files.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using lumora::test::importWorkbook;

StudentImportResult studentImportCsv(const QByteArray& text, const QString& name = "students.csv") {
  return StudentExcelImportService::parseBytes(text, name);
}

// The message of the ImportFileError that parsing gives; empty when it reads.
QString studentImportFailure(const QByteArray& bytes, const QString& name) {
  try {
    StudentExcelImportService::parseBytes(bytes, name);
  } catch (const ImportFileError& e) {
    return e.message();
  }
  return {};
}

TEST(StudentImportTest, WorkbookRowsKeepTheirSheetNumbersAndCellsReadAsText) {
  // The header is sheet row 1, the empty row 2 and the row with just blanks 3, so Asha stands on 4
  // and Ravi on 5. Number cells must read as typed: 9876543210.0 without a fraction or exponent,
  // 12.5 with its fraction.
  const QByteArray book = importWorkbook({
      {"Student Name", "Roll Number", "Class", "Mobile Number", "Transport Required", "Admission Number"},
      {},
      {QVariant(), "  "},
      {"Asha", 8, 8, 9876543210.0, true, 12.5},
      {"Ravi", "09", "Class 10", "", "no"},
  });
  const StudentImportResult read = StudentExcelImportService::parseBytes(book, "Class8.XLSX");
  ASSERT_EQ(read.rows.size(), 2);
  EXPECT_EQ(read.fileName, "Class8.XLSX");
  const StudentImportRow& asha = read.rows[0];
  EXPECT_EQ(asha.rowIndex, 4) << "the two blank rows are counted";
  EXPECT_EQ(asha.rollNumber, "8");
  EXPECT_EQ(asha.className, "Class_8");
  EXPECT_EQ(asha.mobile, "9876543210");
  EXPECT_TRUE(asha.transportRequired);
  EXPECT_EQ(asha.admissionNumber, "12.5");
  // The sheet has no section column, so A is what the reader fills in.
  EXPECT_EQ(asha.section, "A");
  EXPECT_EQ(read.rows[1].rowIndex, 5);
  EXPECT_EQ(read.rows[1].rollNumber, "09");
  EXPECT_EQ(read.rows[1].admissionNumber, "09") << "the roll number when the cell is empty";
  EXPECT_EQ(read.rows[1].className, "Class_10");
  EXPECT_EQ(read.validCount, 2);
  EXPECT_EQ(read.errorCount, 0);
}

TEST(StudentImportTest, TheLeftmostHeaderThatHoldsASynonymGivesTheColumn) {
  struct Case {
    const char* shown;
    QByteArray csv;
    QString name, roll, father, mobile, parentMobile;
  };
  // A header matches when it contains a synonym, and one column may serve several fields.
  // "Father's Name" left of "Student Name" therefore gives both the name and the father, Sunil,
  // and Asha is not used. A header row that matches nothing still yields the row, with its fields
  // empty.
  const std::vector<Case> cases{
      {"underscores and blanks", "Student_Name, ROLL NUMBER ,x\nAsha,4,y\n", "Asha", "4", "", "", ""},
      {"roll_no reads as roll no", "name,roll_no\nAsha,7\n", "Asha", "7", "", "", ""},
      {"father's column left of the student's", "Father's Name,Student Name,Roll\nSunil,Asha,1\n", "Sunil", "1",
       "Sunil", "", ""},
      {"in Hindi too", "पिता का नाम,छात्र का नाम,Roll\nSunil,Asha,1\n", "Sunil", "1", "Sunil", "", ""},
      {"parent mobile only fills both", "Student Name,Parent Mobile Number\nAsha,9000000002\n", "Asha", "",
       "", "9000000002", "9000000002"},
      {"parent name stands in for the father", "Student Name,Parent Name\nAsha,Meena\n", "Asha", "", "Meena",
       "", ""},
      {"a header that matches nothing", "foo,bar\nAsha,1\n", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    const StudentImportResult read = studentImportCsv(c.csv);
    ASSERT_EQ(read.rows.size(), 1) << c.shown;
    const StudentImportRow& row = read.rows[0];
    EXPECT_EQ(row.name, c.name) << c.shown;
    EXPECT_EQ(row.rollNumber, c.roll) << c.shown;
    EXPECT_EQ(row.fatherName, c.father) << c.shown;
    EXPECT_EQ(row.mobile, c.mobile) << c.shown;
    EXPECT_EQ(row.parentMobile, c.parentMobile) << c.shown;
  }
}

TEST(StudentImportTest, ClassesAndYesNoCellsAreNormalised) {
  // A number found in the class text gives Class_ plus its digits as written, so "8th A" loses its
  // section and "08" keeps its zero. Without a number, blanks just become underscores.
  const std::vector<std::pair<QString, QString>> classes{
      {"8", "Class_8"},         {"Class 10", "Class_10"}, {"8th A", "Class_8"}, {"08", "Class_08"},
      {"Nursery", "Nursery"},   {"Pre Primary", "Pre_Primary"}, {"", ""},
  };
  // "ha" counts as yes but "haan" does not: the whole cell is compared, and what is not a known
  // yes reads as no.
  const std::vector<std::pair<QString, bool>> flags{
      {"Yes", true}, {"Y", true},   {"TRUE", true}, {"1", true},  {"हाँ", true},
      {"ha", true},  {"No", false}, {"haan", false}, {"2", false}, {"", false},
  };
  QByteArray csv = "Name,Class,Transport,Hostel Required\n";
  // Seven classes and ten flags share the rows, so rows 7 to 9 have an empty class. The names S0
  // to S9 keep a row such as "S9,,," from being skipped as blank.
  for (size_t i = 0; i < std::max(classes.size(), flags.size()); ++i) {
    const QString klass = i < classes.size() ? classes[i].first : QString();
    const QString flag = i < flags.size() ? flags[i].first : QString();
    // %3 appears twice, so the same flag goes into the transport and the hostel column.
    csv += QStringLiteral("S%1,%2,%3,%3\n").arg(i).arg(klass, flag).toUtf8();
  }
  const StudentImportResult read = studentImportCsv(csv);
  ASSERT_EQ(read.rows.size(), std::max(classes.size(), flags.size()));
  for (size_t i = 0; i < classes.size(); ++i) EXPECT_EQ(read.rows[i].className, classes[i].second) << i;
  for (size_t i = 0; i < flags.size(); ++i) {
    EXPECT_EQ(read.rows[i].transportRequired, flags[i].second) << flags[i].first.toStdString();
    EXPECT_EQ(read.rows[i].hostelRequired, flags[i].second) << flags[i].first.toStdString();
  }
}

TEST(StudentImportTest, CsvShortLinesByteOrderMarksAndOptionalTexts) {
  const StudentImportResult read = studentImportCsv(
      "\xEF\xBB\xBF Student Name ,Roll Number,Email,Address\r\n"
      "Asha,1\r\n"
      ",,,\r\n"
      "Ravi,2,r@x.in, Rampur \r\n");
  ASSERT_EQ(read.rows.size(), 2);
  EXPECT_EQ(read.rows[0].name, "Asha") << "the header behind the mark still matches";
  EXPECT_EQ(read.rows[0].email, std::nullopt) << "a missing cell reads as \"\", so none";
  EXPECT_EQ(read.rows[0].address, std::nullopt);
  EXPECT_EQ(read.rows[1].rowIndex, 4);
  EXPECT_EQ(read.rows[1].email, "r@x.in");
  EXPECT_EQ(read.rows[1].address, "Rampur");
  EXPECT_TRUE(read.rows[1].errors.isEmpty());
  EXPECT_FALSE(read.rows[1].removed);
}

TEST(StudentImportTest, TheFileNameChoosesTheReaderAndBadFilesGiveNoRows) {
  const QByteArray csv = "Student Name,Roll Number\nAsha,1\n";
  // An extension that names no known format, or none at all, makes the reader try the bytes as a
  // workbook and then as CSV; .xlsx allows no such second try.
  EXPECT_EQ(StudentExcelImportService::parseBytes(csv, "people.txt").rows.size(), 1) << "CSV after the workbook";
  const QByteArray book = importWorkbook({{"Student Name", "Roll Number"}, {"Asha", 1}});
  EXPECT_EQ(StudentExcelImportService::parseBytes(book, "people.txt").rows.size(), 1);
  EXPECT_EQ(StudentExcelImportService::parseBytes(book, "no-extension").rows[0].rollNumber, "1");

  EXPECT_EQ(studentImportFailure(csv, "students.xlsx"), "Only .xlsx workbooks can be read");
  EXPECT_EQ(studentImportFailure(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(1024, '\0'), "old.xls"),
            "Only .xlsx workbooks can be read");
  // A lone 0xE9 opens a three-byte UTF-8 sequence that the line break cuts off, so the text is
  // refused rather than read with replacement characters.
  EXPECT_EQ(studentImportFailure("name\nJos\xE9\n", "students.CSV"), "The file is not valid UTF-8 text");
  EXPECT_EQ(studentImportFailure("name\nJos\xE9\n", "people.txt"), "The file is not valid UTF-8 text");
  // A sound zip without a workbook inside gets further than bytes that are no zip at all, so it
  // ends in a different message.
  EXPECT_TRUE(studentImportFailure(kit::encodeZip({{"notes.txt", "x"}}), "other.xlsx")
                  .startsWith("The workbook could not be read: "));

  // Having no bytes is not a failure at this level: the result has no rows but keeps the file
  // name.
  const StudentImportResult empty = StudentExcelImportService::parseBytes("", "empty.csv");
  EXPECT_TRUE(empty.rows.isEmpty());
  EXPECT_EQ(empty.validCount, 0);
  EXPECT_EQ(empty.fileName, "empty.csv");
  EXPECT_TRUE(StudentExcelImportService::parseBytes("Student Name\n\n\n", "blank.csv").rows.isEmpty());
}

TEST(StudentImportTest, TheTemplateHoldsItsHeadersAndSampleAndReadsBackIntoEveryField) {
  // The last check lists the whole temporary directory, so the test needs one to itself.
  lumora::test::ImportTemplateScope scope(lumora::test::freshDir("student-template"));
  StudentImportTemplateService templates;
  const ShareOutcome first = lumora::test::await(templates.downloadSampleTemplate());
  EXPECT_EQ(first.path, QDir(QDir::tempPath()).filePath("Tessaro_Student_Import_Template.xlsx"));
  ASSERT_EQ(scope.shared().size(), 1u);
  EXPECT_EQ(scope.shared()[0].text, "Lumora Student Import Template");

  XlsxWorkbook book = lumora::test::importTemplateBook(first.path);
  ASSERT_EQ(book.sheets().size(), 1u);
  const XlsxSheet& sheet = book.sheets()[0];
  EXPECT_EQ(sheet.name(), "Student Import");
  EXPECT_EQ(lumora::test::importSheetRow(sheet, 0), StudentImportTemplateService::headers());
  const QStringList sample = lumora::test::importSheetRow(sheet, 1);
  ASSERT_EQ(sample.size(), 21);
  // Counted from 0, these are photo, Aadhaar, email and previous school, in the order of `fields`
  // below.
  for (int c : {11, 12, 15, 18}) {
    EXPECT_EQ(sheet.cell(1, c), QVariant(QString())) << "an empty sample cell is an empty text, column " << c;
  }
  EXPECT_EQ(sample[4], "2012-05-15");
  EXPECT_EQ(sheet.rowCount(), 2);

  // The sample as the reader sees it.
  const StudentImportResult sampleRead =
      StudentExcelImportService::parseBytes(lumora::test::importFileBytes(first.path), "t.xlsx");
  ASSERT_EQ(sampleRead.rows.size(), 1);
  EXPECT_EQ(sampleRead.rows[0].rowIndex, 2);
  EXPECT_EQ(sampleRead.rows[0].className, "Class_8");
  EXPECT_EQ(sampleRead.rows[0].photoUrl, std::nullopt);

  // Filled with a row of distinct values, every column lands in its own field.
  QVariantList filled;
  // Distinct values make two swapped columns show up as a mismatch. Column 7 must read as a class,
  // and 19 and 20 take yes words because they end up as flags.
  for (int c = 0; c < 21; ++c) filled << QStringLiteral("v%1").arg(c);
  filled[7] = "Class 5";
  filled[19] = "yes";
  filled[20] = "y";
  std::vector<QVariantList> rows{QVariantList(), filled};
  for (const QString& h : StudentImportTemplateService::headers()) rows[0] << h;
  const StudentImportRow row = StudentExcelImportService::parseBytes(importWorkbook(rows), "f.xlsx").rows.at(0);
  // The optional fields are dereferenced without a check, which holds because none of the filled
  // cells is empty.
  const QStringList fields{row.name,         row.fatherName,           row.motherName,       row.gender,
                           row.dateOfBirth,  row.mobile,               row.parentMobile,     row.className,
                           row.section,      row.rollNumber,           row.admissionNumber,  *row.photoUrl,
                           *row.aadhaar,     *row.address,             *row.bloodGroup,      *row.email,
                           *row.category,    *row.religion,            *row.previousSchool};
  QStringList expected;
  for (int c = 0; c < 19; ++c) expected << filled[c].toString();
  expected[7] = "Class_5";
  EXPECT_EQ(fields, expected);
  EXPECT_TRUE(row.transportRequired);
  EXPECT_TRUE(row.hostelRequired);

  // A second download replaces the file.
  QFile::remove(first.path);
  QFile junk(first.path);
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  // Junk under the template's name: the second download must overwrite it, and the final listing
  // shows that no extra copy was left beside it.
  junk.write("not a workbook");
  junk.close();
  const ShareOutcome second = lumora::test::await(templates.downloadSampleTemplate());
  EXPECT_EQ(second.path, first.path);
  EXPECT_EQ(lumora::test::importTemplateBook(second.path).sheets().size(), 1u);
  EXPECT_EQ(QDir(QDir::tempPath()).entryList(QDir::Files), QStringList{"Tessaro_Student_Import_Template.xlsx"});
}

TEST(StudentImportTest, PickAndParseReadsThePickedFile) {
  lumora::test::ImportPickerScope files("student-pick");
  StudentBulkImportService& service = files.container->read(studentBulkImportServiceProvider);
  EXPECT_EQ(lumora::test::await(service.pickAndParse()), std::nullopt) << "cancelled";
  // An empty file ends like a cancelled pick here, although parseBytes alone would return a result
  // without rows.
  files.pick("Empty.csv", "");
  EXPECT_EQ(lumora::test::await(service.pickAndParse()), std::nullopt);
  EXPECT_EQ(files.picker->lastOptions.filters.value(0).extensions, (QStringList{"xlsx", "xls", "csv"}));

  files.pick("Class8.CSV", "Student Name,Roll Number\nAsha,1\nRavi,2\n");
  const std::optional<StudentImportResult> read = lumora::test::await(service.pickAndParse());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->fileName, "Class8.CSV");
  EXPECT_EQ(read->rows.size(), 2);

  files.pick("bad.csv", "name\nJos\xE9\n");
  EXPECT_THROW(lumora::test::await(service.pickAndParse()), ImportFileError);
}

}  // namespace
