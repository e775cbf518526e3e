/*
 * Turns a student list into CSV lines, a workbook or a PDF table, and sends each the same way:
 * content built, file saved, saved path shared. Sharing takes the path that saving returns, so the
 * two cannot be swapped. Drawing the PDF and test-encoding the workbook are handed to a worker
 * with their own copies of the data. The static builders only shape the rows, while the PDF
 * helpers know nothing of students and take any headers and rows.
 */
#include "features/student_management/data/student_export_service.h"

#include "core/export/xlsx_writer.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_flow.h"
#include "core/pdf/pdf_font_service.h"
#include "kit/worker.h"

#include <QCoroFuture>

const kit::Provider<StudentExportService> studentExportServiceProvider{
    "studentExportServiceProvider", [](kit::Ref&) { return std::make_shared<StudentExportService>(); }};

namespace PeopleExport {

QByteArray listPdf(const QString& title, const QStringList& headers, const std::vector<QStringList>& rows,
                   double cellSize) {
  // In PDF points, 72 to the inch: 20 mm × 72 / 25.4 is about 56.7.
  constexpr double kTwoCentimetres = 20 * 72 / 25.4;
  PdfDocument pdf;
  PdfFlow flow(pdf, PdfPageSize::a4Landscape,
               QMarginsF(kTwoCentimetres, kTwoCentimetres, kTwoCentimetres, kTwoCentimetres));
  flow.add(ErpExportService::reportHeader(title, QStringLiteral("Lumora")));
  PdfTable table;
  for (const QString& header : headers) table.columns.push_back({header});
  table.rows = rows;
  // Both styles take the same size, so the header row and the cells scale together.
  table.headerStyle = PdfFontService::textStyle(true, std::nullopt, cellSize);
  table.cellStyle = PdfFontService::textStyle(false, std::nullopt, cellSize);
  flow.table(table);
  // Comes last, once the header and the table are in the document, since it yields the bytes.
  return pdf.finish();
}

QCoro::Task<ShareOutcome> savePdfList(QString title, QStringList headers, std::vector<QStringList> rows,
                                      double cellSize, QString fileName) {
  // Has to finish before the worker starts, because listPdf measures and draws with these faces.
  co_await PdfFontService::ensureLoaded();
  // Captured by value: the worker draws from its own copies and shares no variable with this
  // coroutine.
  auto draw = [title, headers, rows, cellSize] { return listPdf(title, headers, rows, cellSize); };
  const QByteArray bytes = co_await kit::onWorker(draw);
  const QString path = co_await ErpExportService::savePdfBytes(bytes, fileName);
  ShareOutcome shared = co_await ErpExportService::shareFile(path);
  co_return shared;
}

}  // namespace PeopleExport

// Heading and values are matched by position alone, so a column added to one line must be added at
// the same place in the other.
QList<QStringList> StudentExportService::csvLines(const QList<StudentProfile>& students) {
  QList<QStringList> lines{{"Student ID", "Name", "Roll", "Class", "Section", "Parent Mobile"}};
  for (const StudentProfile& s : students)
    lines << QStringList{s.studentIdCode, s.name, s.rollNumber, s.className, s.section, s.parentMobile};
  return lines;
}

XlsxWorkbook StudentExportService::workbook(const QList<StudentProfile>& students) {
  std::vector<QVariantList> rows;
  rows.reserve(static_cast<std::size_t>(students.size()));
  for (const StudentProfile& s : students) {
    // An absent optional becomes empty text and is not left out, which keeps the later values
    // under their headings. The twelve values follow the order of the twelve headings below.
    rows.push_back({s.studentIdCode, s.name, s.rollNumber, s.admissionNumber, s.className, s.section,
                    s.fatherName.value_or(QString()), s.motherName.value_or(QString()), s.gender.value_or(QString()),
                    s.dateOfBirth.value_or(QString()), s.parentMobile, s.address.value_or(QString())});
  }
  return ErpExportService::soleTableExcel(QStringLiteral("Students"),
                                 {"Student ID", "Name", "Roll", "Admission", "Class", "Section", "Father", "Mother",
                                  "Gender", "DOB", "Parent Mobile", "Address"},
                                 rows);
}

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid.
const QStringList& StudentExportService::pdfHeaders() {
  static const QStringList headers{"ID", "Name", "Roll", "Class", "Sec", "Parent Mobile"};
  return headers;
}

// The cells follow the order of pdfHeaders; the two must be changed together.
std::vector<QStringList> StudentExportService::pdfRows(const QList<StudentProfile>& students) {
  std::vector<QStringList> rows;
  rows.reserve(static_cast<std::size_t>(students.size()));
  for (const StudentProfile& s : students)
    rows.push_back({s.studentIdCode, s.name, s.rollNumber, s.className, s.section, s.parentMobile});
  return rows;
}

QCoro::Task<ShareOutcome> StudentExportService::exportCsv(QList<StudentProfile> students) {
  // The lines are complete before the first await, and the file must be saved before there is a
  // path to share.
  const QString path = co_await ErpExportService::saveCsv(csvLines(students), kCsvFile);
  ShareOutcome shared = co_await ErpExportService::shareFile(path);
  co_return shared;
}

QCoro::Task<ShareOutcome> StudentExportService::exportExcel(QList<StudentProfile> students) {
  XlsxWorkbook book = workbook(students);
  // Checked once before anything is written: a list that cannot be encoded ends quietly.
  auto check = [book] { return encodeXlsx(book).isEmpty(); };
  // The encoded bytes are dropped on the worker; only whether they were empty comes back.
  const bool unencodable = co_await kit::onWorker(check);
  if (unencodable) co_return ShareOutcome{};
  // The workbook can be moved here because the check worked on a copy.
  const QString path = co_await ErpExportService::saveExcel(std::move(book), kExcelFile);
  ShareOutcome shared = co_await ErpExportService::shareFile(path);
  co_return shared;
}

QCoro::Task<ShareOutcome> StudentExportService::exportPdf(QList<StudentProfile> students) {
  // The rows are built here, before the worker is involved, so the worker receives plain strings
  // and no student records.
  ShareOutcome shared = co_await PeopleExport::savePdfList(QStringLiteral("Student List"), pdfHeaders(),
                                                          pdfRows(students), 8, kPdfFile);
  co_return shared;
}
