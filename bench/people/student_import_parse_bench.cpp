// The student import's reading step: a 5,000-row workbook of the template's 21 columns turned into rows
// (workbook read, header matching, normalisations), beside the workbook reader alone on the same bytes.
// Budget: the parse in under 500 ms.
#include "core/export/xlsx_reader.h"
#include "core/export/xlsx_writer.h"
#include "features/student_management/data/student_excel_import_service.h"
#include "features/student_management/data/student_import_template_service.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

// One workbook is encoded in memory and handed to two benchmarks, the import service's parse and
// the bare readXlsx. Since both read identical bytes, their figures can be compared directly, and
// encoding stays outside both loops.
constexpr int kRows = 5000;

QByteArray studentWorkbook() {
  XlsxWorkbook book;
  XlsxSheet& sheet = book.sheet(QStringLiteral("Student Import"));
  const QStringList& headers = StudentImportTemplateService::headers();
  for (qsizetype c = 0; c < headers.size(); ++c) sheet.setCell(0, static_cast<int>(c), headers[c]);
  const QStringList& sample = StudentImportTemplateService::sampleRow();
  // Row 0 holds the headers, so the data fills rows 1 to kRows inclusive.
  for (int r = 1; r <= kRows; ++r) {
    for (qsizetype c = 0; c < sample.size(); ++c) {
      // Empty sample values leave no cell at all. The first column gets the row number appended,
      // which makes its text differ from row to row.
      if (!sample[c].isEmpty()) sheet.setCell(r, static_cast<int>(c), sample[c] + (c == 0 ? QString::number(r) : QString()));
    }
    // This must follow the loop above, as it replaces any text the sample put into column 9.
    sheet.setCell(r, 9, static_cast<double>(r));  // the roll number as a number cell
  }
  QString why;
  const QByteArray bytes = encodeXlsx(book, &why);
  // An empty result is how the encoder reports failure, with the reason left in why.
  if (bytes.isEmpty()) throw std::runtime_error("workbook not encoded: " + why.toStdString());
  return bytes;
}

const QByteArray& workbookBytes() {
  // Built on the first call and kept for the whole process, so whichever benchmark runs first pays
  // for it, before its loop starts.
  static const QByteArray bytes = studentWorkbook();
  return bytes;
}

void BM_ParseStudentWorkbookOf5000Rows(benchmark::State& state) {
  const QByteArray& bytes = workbookBytes();
  for (auto _ : state) {
    const StudentImportResult read = StudentExcelImportService::parseBytes(bytes, QStringLiteral("students.xlsx"));
    // The full count is compared so that a parse that drops rows cannot pass for a fast one.
    if (read.rows.size() != kRows) throw std::logic_error("rows missing");
  }
  state.counters["workbook_kib"] = static_cast<double>(bytes.size()) / 1024;
}
// Reported by wall clock, so time spent off the calling thread would count too.
BENCHMARK(BM_ParseStudentWorkbookOf5000Rows)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ReadXlsxAloneOfTheSameWorkbook(benchmark::State& state) {
  const QByteArray& bytes = workbookBytes();
  for (auto _ : state) {
    const XlsxReadResult read = readXlsx(bytes);
    if (!read.workbook) throw std::logic_error(read.error.toStdString());
  }
}
BENCHMARK(BM_ReadXlsxAloneOfTheSameWorkbook)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
