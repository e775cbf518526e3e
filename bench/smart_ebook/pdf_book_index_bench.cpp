// Chapter detection of whole textbooks: a 300-page text PDF whose chapters are found from the headings at
// the top of their pages (every page's text is extracted), and the same book with bookmarks (no page text
// is read). Budgets (Release): headings < 5 s, bookmarks < 0.5 s, each with the UI thread free all along
// ("ui_max_block_ms", the longest gap between the ticks of a 1 ms timer, stays near the timer's own).
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"
#include "features/smart_ebook/data/pdf_book_indexer.h"
#include "plugins/study_pdf_viewer/poppler_text_reader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdexcept>

using bench::application;

namespace {

constexpr int kPages = 300;
constexpr int kChapters = 15;

// One book of kPages pages, a chapter every 20 pages, each page with a running head and a full page
// of text; with or without bookmarks.
QString writeBook(const QString& path, bool bookmarks) {
  PdfDocument doc;
  const PdfTextStyle style = PdfFontService::textStyle(false, std::nullopt, 10);
  const QString paragraph = QStringLiteral(
      "प्रकाश सीधी रेखा में चलता है। Light travels in straight lines, and a shadow forms where an opaque object "
      "stops it. ");
  const QString body = QString(paragraph).repeated(14);
  for (int page = 1; page <= kPages; ++page) {
    doc.addPage(PdfPageSize::a4);
    const int chapter = (page - 1) / (kPages / kChapters) + 1;
    const bool first = (page - 1) % (kPages / kChapters) == 0;
    const QString head = first ? QStringLiteral("अध्याय %1\nप्रकाश और छाया").arg(chapter)
                               : QStringLiteral("विज्ञान — कक्षा 8   %1").arg(page);
    doc.drawText(QRectF(40, 40, 515, 60), head, style);
    doc.drawText(QRectF(40, 110, 515, 700), body, style);
    if (bookmarks && first) doc.addOutline(QStringLiteral("अध्याय %1").arg(chapter), page);
  }
  QFile file(path);
  const QByteArray bytes = doc.finish();
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    throw std::runtime_error("cannot write the book");
  }
  return path;
}

struct Books {
  QTemporaryDir dir;
  QString plain;
  QString marked;
  Books() {
    application();
    bench::run([]() -> QCoro::Task<> { co_await PdfFontService::ensureLoaded(); }());
    plain = writeBook(dir.filePath(QStringLiteral("plain.pdf")), false);
    marked = writeBook(dir.filePath(QStringLiteral("marked.pdf")), true);
  }
};

Books& books() {
  static Books instance;
  return instance;
}

struct Timed {
  BookIndex index;
  qint64 worstBlockMs = 0;
};

// One index built as the manager page starts it, with a 1 ms timer ticking on the UI thread.
Timed indexOnce(const QString& path) {
  QElapsedTimer sinceTick;
  qint64 longest = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
  std::optional<BookIndex> result;
  // The reader the app's PDF viewer module hands out.
  static const plugins::PopplerPdfTextReader reader;
  auto run = [](QString file, std::optional<BookIndex>& out) -> QCoro::Task<> {
    out = co_await PdfBookIndexer(&reader).buildIndex(QStringLiteral("Vigyan"), QStringLiteral("Class 8"), file,
                                               QStringLiteral("Science"));
  };
  ticker.start();
  sinceTick.start();
  QCoreApplication::processEvents();
  auto task = run(path, result);
  while (!result) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  return {std::move(*result), std::max(longest, sinceTick.elapsed())};
}

void report(benchmark::State& state, const Timed& last, qint64 worst, const char* method) {
  if (last.index.detectedBy != QLatin1String(method) || last.index.chapters.size() != kChapters) {
    state.SkipWithError("the chapters were not found");
  }
  state.counters["chapters"] = static_cast<double>(last.index.chapters.size());
  state.counters["ui_max_block_ms"] = static_cast<double>(worst);
}

void BM_IndexByHeadings(benchmark::State& state) {
  const QString path = books().plain;
  Timed last;
  qint64 worst = 0;
  for (auto _ : state) {
    last = indexOnce(path);
    worst = std::max(worst, last.worstBlockMs);
  }
  report(state, last, worst, BookIndex::kHeadings);
}
BENCHMARK(BM_IndexByHeadings)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_IndexByBookmarks(benchmark::State& state) {
  const QString path = books().marked;
  Timed last;
  qint64 worst = 0;
  for (auto _ : state) {
    last = indexOnce(path);
    worst = std::max(worst, last.worstBlockMs);
  }
  report(state, last, worst, BookIndex::kBookmarks);
}
BENCHMARK(BM_IndexByBookmarks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
