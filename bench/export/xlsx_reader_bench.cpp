// A workbook from outside with one sheet of 4.2 million one-digit cells: 63 MB of sheet XML, within the
// byte limits, four times the cell limit. Goal: refused as soon as the limit is passed, with memory
// bounded by what was read ("peak_rss_growth_mib": the reader's peak beyond the benchmark's own).
#include "core/export/xlsx_reader.h"

#include "support/zip_builder.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

constexpr int kCells = 4'200'000;

// A line "<field>: <n> kB" of /proc/self/status, or -1.
long statusKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const QByteArray prefix = QByteArray(field) + ':';
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

// Brings the peak resident size (VmHWM) down to the present one: building the sheet in memory peaks
// far above what the reader needs, and a peak read without this would hide the reader's.
bool resetPeakResident() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

QByteArray hugeWorkbook() {
  QTemporaryDir dir;
  QByteArray sheet = "<worksheet><sheetData>";
  sheet.reserve(kCells * 15 + 100);
  for (int i = 0; i < kCells; ++i) {
    if (i % 1000 == 0) sheet += i == 0 ? "<row>" : "</row><row>";
    sheet += "<c><v>1</v></c>";
  }
  sheet += "</row></sheetData></worksheet>";
  const QString path = dir.filePath(QStringLiteral("big.xlsx"));
  lumora::test::writeZip(
      path, {{.name = QStringLiteral("xl/workbook.xml"),
              .bytes = R"(<workbook xmlns:r="r"><sheets><sheet name="S1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
             {.name = QStringLiteral("xl/_rels/workbook.xml.rels"),
              .bytes = R"(<Relationships><Relationship Id="rId1" Target="worksheets/big.xml"/></Relationships>)"},
             {.name = QStringLiteral("xl/worksheets/big.xml"), .bytes = sheet}});
  return lumora::test::readFileBytes(path);
}

void BM_RefuseWorkbookOverTheCellLimit(benchmark::State& state) {
  const QByteArray workbook = hugeWorkbook();
  if (!resetPeakResident()) {
    state.SkipWithError("the peak resident size cannot be reset (/proc/self/clear_refs)");
    return;
  }
  const long before = statusKb("VmHWM");
  for (auto _ : state) {
    const XlsxReadResult read = readXlsx(workbook);
    if (read.workbook || !read.error.startsWith(QStringLiteral("more cells than allowed"))) {
      state.SkipWithError(("not refused by the cell limit: " + read.error).toStdString().c_str());
    }
  }
  state.counters["workbook_mib"] = static_cast<double>(workbook.size()) / (1 << 20);
  state.counters["peak_rss_growth_mib"] = static_cast<double>(statusKb("VmHWM") - before) / 1024;
}
BENCHMARK(BM_RefuseWorkbookOverTheCellLimit)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
