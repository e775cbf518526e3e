// Content scan of a large school drive: 10 classes x 8 subjects x 40 chapters = 3,200 chapter
// folders, each with two video parts, a transcript, a summary and questions. Budgets (Release, warm
// file-system cache): the whole scan (root search, walk, chapters with their questions, published
// state) < 2 s; the UI thread is never held longer than 50 ms at a time ("ui_max_block_ms").
#include "features/content/data/content_scanner_service.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "kit/box_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QSaveFile>

#include <algorithm>
#include <stdexcept>

using bench::application;

namespace {

constexpr int kClasses = 10;
constexpr int kSubjects = 8;
constexpr int kChapters = 40;

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    throw std::runtime_error(("cannot write " + path).toStdString());
  }
}

// The drive, the settings box pointing at it, and the scanner; made once.
struct SchoolDrive {
  QTemporaryDir dir;
  QString root;
  ContentScannerService scanner;
  ContentScanNotifier notifier{scanner};

  SchoolDrive() {
    application();
    kit::BoxStore::instance().init(dir.filePath(QStringLiteral("boxes")));
    kit::BoxStore::instance().openBox(QStringLiteral("settings"));
    root = dir.filePath(QStringLiteral("TESSARO_CONTENT"));
    const QByteArray transcript =
        QByteArray("In this chapter we study the topic step by step. ").repeated(40);
    const QByteArray summary = "\xe2\x80\xa2 Point one\n\xe2\x80\xa2 Point two\n\xe2\x80\xa2 Point three";
    QByteArray questions = "[";
    for (int q = 0; q < 5; ++q) {
      if (q) questions += ',';
      questions += R"({"question":"Question )" + QByteArray::number(q) +
                   R"(?","options":["A","B","C","D"],"correct_index":)" + QByteArray::number(q % 4) +
                   R"(,"type":"mcq"})";
    }
    questions += "]";
    for (int c = 1; c <= kClasses; ++c) {
      for (int s = 1; s <= kSubjects; ++s) {
        for (int ch = 1; ch <= kChapters; ++ch) {
          const QString folder =
              QStringLiteral("%1/Class_%2/Subject %3/Chapter %4").arg(root).arg(c).arg(s).arg(ch);
          QDir().mkpath(folder);
          writeFile(folder + QStringLiteral("/Part 1.mp4"), "video");
          writeFile(folder + QStringLiteral("/Part 2.mp4"), "video");
          writeFile(folder + QStringLiteral("/transcript.txt"), transcript);
          writeFile(folder + QStringLiteral("/summary.txt"), summary);
          writeFile(folder + QStringLiteral("/questions.json"), questions);
        }
      }
    }
    kit::BoxStore::instance()
        .box(QStringLiteral("settings"))
        .put(QStringLiteral("content_root_override"), root);
  }
};

SchoolDrive& drive() {
  static SchoolDrive instance;
  return instance;
}

// One scan through the notifier as the smart board starts it, with a 1 ms timer on the UI thread:
// the longest gap between its ticks is the longest time the UI could not answer.
qint64 scanOnce(ContentScanNotifier& notifier) {
  QElapsedTimer sinceTick;
  qint64 longest = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
  bool done = false;
  auto run = [](ContentScanNotifier& n, bool& finished) -> QCoro::Task<> {
    co_await n.scanContent();
    finished = true;
  };
  ticker.start();
  sinceTick.start();
  QCoreApplication::processEvents();
  auto task = run(notifier, done);
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  // The gap around the scan's last step ends at the next tick.
  QElapsedTimer tail;
  tail.start();
  while (tail.elapsed() < 5)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
  return std::max(longest, sinceTick.elapsed());
}

void BM_ScanSchoolDrive(benchmark::State& state) {
  SchoolDrive& d = drive();
  scanOnce(d.notifier);  // warms the file-system cache
  qint64 worstBlock = 0;
  for (auto _ : state) worstBlock = std::max(worstBlock, scanOnce(d.notifier));
  if (d.notifier.state().chapters.size() != kClasses * kSubjects * kChapters) {
    state.SkipWithError("the scan did not find every chapter");
  }
  state.counters["chapters"] = static_cast<double>(d.notifier.state().chapters.size());
  state.counters["ui_max_block_ms"] = static_cast<double>(worstBlock);
}
BENCHMARK(BM_ScanSchoolDrive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Every field of every chapter, one line each, in scan order.
void dumpChapters(const QList<ChapterContent>& chapters, const QString& root, const QString& path) {
  const auto plain = [&root](QString text) { return text.replace(root, QStringLiteral("<root>")); };
  const auto optional = [&plain](const std::optional<QString>& text) {
    return text ? QStringLiteral("\"") + plain(*text) + QStringLiteral("\"") : QStringLiteral("none");
  };
  QByteArray out;
  for (const ChapterContent& c : chapters) {
    QString line = plain(c.id()) + u'|' + plain(c.chapterPath) + u'|' + plain(c.videoParts.join(u',')) + u'|' +
                   optional(c.pdf) + u'|' + optional(c.transcript) + u'|' + optional(c.summary);
    for (const QuizQuestion& q : c.questions) {
      line += u'|' + q.question + u'/' + q.options.join(u',') + u'/' + QString::number(q.correctIndex) + u'/' +
              q.type + u'/' + q.difficulty;
    }
    out += line.toUtf8() + '\n';
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
    throw std::runtime_error(("cannot write " + path).toStdString());
  }
}

// The scan beside two plain tools, in turns: `find` alone (the walk) and `find` with `cat` of the same
// 9,600 text files the scan reads (the walk and the reads; goal: the scan within 1.2 times it).
void BM_ScanBesideFind(benchmark::State& state) {
  SchoolDrive& d = drive();
  const QStringList findAndCat{d.root,           QStringLiteral("-type"), QStringLiteral("f"),
                               QStringLiteral("("), QStringLiteral("-name"), QStringLiteral("*.txt"),
                               QStringLiteral("-o"), QStringLiteral("-name"), QStringLiteral("*.json"),
                               QStringLiteral(")"), QStringLiteral("-exec"), QStringLiteral("cat"),
                               QStringLiteral("{}"), QStringLiteral("+")};
  QList<ChapterContent> chapters = bench::run(d.scanner.scan());  // warms the file-system cache
  bench::runTool(QStringLiteral("find"), {d.root});
  bench::runTool(QStringLiteral("find"), findAndCat);
  bench::SideBySide pairs;
  bench::SideBySide withCat;
  for (auto _ : state) {
    chapters.clear();  // freeing the last result is not part of the scan
    const double scanMs = bench::millisecondsOf([&] { chapters = bench::run(d.scanner.scan()); });
    const double findMs = bench::millisecondsOf([&] { bench::runTool(QStringLiteral("find"), {d.root}); });
    const double catMs = bench::millisecondsOf([&] { bench::runTool(QStringLiteral("find"), findAndCat); });
    pairs.add(scanMs, findMs);
    withCat.add(scanMs, catMs);
    state.SetIterationTime(scanMs / 1000);
  }
  if (chapters.size() != kClasses * kSubjects * kChapters) state.SkipWithError("the scan did not find every chapter");
  pairs.report(state, "find");
  const bench::SideBySide::Counters cat = withCat.counters();
  state.counters["find_cat_min_ms"] = cat.toolMin;
  state.counters["find_cat_median_ms"] = cat.toolMedian;
  state.counters["ratio_find_cat_min"] = cat.ratioMin;
  state.counters["ratio_find_cat_median"] = cat.ratioMedian;
  if (const QString dump = qEnvironmentVariable("LUMORA_SCAN_DUMP"); !dump.isEmpty()) {
    dumpChapters(chapters, d.root, dump);
  }
}
BENCHMARK(BM_ScanBesideFind)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

}  // namespace

BENCHMARK_MAIN();
