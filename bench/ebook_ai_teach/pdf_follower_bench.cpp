// Page following for e-book lessons (Release). Budgets: 3,000 extracted legacy-font lines recognised and
// converted under 300 ms on one core ("BM_ConvertLegacyLines", one iteration is all 3,000); a lookup that
// finds no page of a 100-page chapter under 2 ms ("BM_FindMissOverHundredPages", one iteration is one
// miss). Indexing the whole chapter on its worker is reported too ("BM_IndexHundredPages"), with the
// longest time it held the UI thread (under 50 ms).
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"
#include "features/ebook_ai_teach/data/legacy_hindi_converter.h"
#include "features/ebook_ai_teach/data/pdf_follower.h"
#include "plugins/study_pdf_viewer/poppler_text_reader.h"

#include "bench_support.h"
#include "support/test_util.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <ctime>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

// Lines as a PDF reader returns them from a textbook set in a legacy typewriter-style font.
const QStringList& legacyLines() {
  static const QStringList lines = {
      "vkSj fLFkfr deZ lw;Z dhZ Hkkjr ,d fo'kky ns'k gS",
      "cPps fo|ky; tkrs gSa vkSj ogk¡ u;h ckrsa lh[krs gSa A",
      "iz'u 1- fuEufyf[kr iz'uksa ds mÙkj nhft, %",
      "i`Foh lw;Z ds pkjksa vksj ?kwerh gS vkSj bls ,d o\"kZ yxrk gS A",
      "ty gh thou gS] bls cpkdj j[kuk gekjk drZO; gS A",
      "3-5 fdyksxzke pkoy vkSj 2-25 yhVj nw/k ¼yxHkx½",
      "oU; thoksa dh j{kk ds fy, jk\"Vªh; m|ku cuk, x, gSa A",
      "v/;k; 4 % ikS/kksa esa iks\"k.k dh fof/k;k¡",
  };
  return lines;
}

void BM_ConvertLegacyLines(benchmark::State& state) {
  constexpr int kLines = 3000;
  const QStringList& samples = legacyLines();
  QStringList lines;
  for (int i = 0; i < kLines; ++i) lines << samples[i % samples.size()] + QStringLiteral(" %1").arg(i);
  qsizetype written = 0;
  int recognised = 0;
  for (auto _ : state) {
    recognised = 0;
    for (const QString& line : lines) {
      recognised += LegacyHindiConverter::looksLikeLegacyEncoding(line) ? 1 : 0;
      written += LegacyHindiConverter::toUnicode(line).size();
    }
  }
  benchmark::DoNotOptimize(written);
  state.counters["lines"] = kLines;
  state.counters["recognised"] = recognised;
}

// A 100-page chapter of 30 lines a page, legacy-font and English lines mixed, indexed once.
struct HundredPageChapter {
  QTemporaryDir dir;
  QString path;

  HundredPageChapter() {
    bench::application();
    kit::Future<kit::Unit> fonts = PdfFontService::ensureLoaded();
    if (!lumora::test::spinUntil([&] { return fonts.isDone(); }, 60000) || fonts.hasError())
      throw std::runtime_error("PDF faces did not load");
    PdfDocument doc;
    const PdfTextStyle style = PdfFontService::textStyle(false, std::nullopt, 10);
    for (int page = 1; page <= 100; ++page) {
      doc.addPage(PdfPageSize::a4);
      for (int line = 0; line < 30; ++line) {
        const QString text =
            line % 3 == 2 ? QStringLiteral("Exercise %1.%2 asks the class to explain it").arg(page).arg(line)
                          : legacyLines()[(page + line) % legacyLines().size()];
        doc.drawText(QRectF(40, 40 + 25.0 * line, 515, 20), text, style, {.wrap = false});
      }
    }
    path = dir.filePath(QStringLiteral("chapter.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(doc.finish()) < 0)
      throw std::runtime_error("PDF not written");
  }

  static HundredPageChapter& instance() {
    static HundredPageChapter chapter;
    return chapter;
  }
};

// The reader the app's PDF viewer module hands out.
const plugins::PopplerPdfTextReader reader;

// Also the UI thread's longest stretch of its own processor time between two ticks of a 5 ms timer while
// the chapter is indexed ("ui_max_block_ms", budget 50 ms): on a loaded machine wall-clock gaps would
// also hold the time the thread waited for a processor.
void BM_IndexHundredPages(benchmark::State& state) {
  const QString path = HundredPageChapter::instance().path;
  const auto threadMs = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
  };
  double longest = 0;
  for (auto _ : state) {
    PdfFollower follower(path, &reader);
    double last = threadMs();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      const double now = threadMs();
      longest = std::max(longest, now - last);
      last = now;
    });
    ticker.start();
    lumora::test::await(follower.open());
    ticker.stop();
    longest = std::max(longest, threadMs() - last);
    if (follower.pages().size() != 100) throw std::runtime_error("pages missing");
  }
  state.counters["ui_max_block_ms"] = longest;
}

void BM_FindMissOverHundredPages(benchmark::State& state) {
  PdfFollower follower(HundredPageChapter::instance().path, &reader);
  lumora::test::await(follower.open());
  if (!follower.isReady()) throw std::runtime_error("not indexed");
  qsizetype chars = 0;
  for (const QString& page : follower.pages()) chars += page.size();
  // A lesson passage of another chapter: its 40- and 24-character beginnings and the whole are all sought.
  const QString miss = PdfFollower::_norm(
      QStringLiteral("पौधे सूर्य के प्रकाश में अपना भोजन स्वयं बनाते हैं और इस क्रिया को प्रकाश संश्लेषण कहते हैं"));
  for (auto _ : state) {
    const std::optional<int> page = follower._find(miss);
    if (page) throw std::runtime_error("the miss was found");
    benchmark::DoNotOptimize(page);
  }
  state.counters["page_chars"] = static_cast<double>(chars) / 100;
}

}  // namespace

BENCHMARK(BM_ConvertLegacyLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexHundredPages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindMissOverHundredPages)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
