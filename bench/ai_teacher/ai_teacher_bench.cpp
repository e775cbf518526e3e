// The AI teacher's answers from memory. Budgets (Release):
//   search over a chapter of 2,000 passages            < 5 ms   (every question, on the UI thread)
//   preload of that chapter                            < 20 ms  (every chapter change, on the UI thread)
//   encoding a full cache (200 answers of 600 chars)   < 5 ms   (every cached answer)
//   the whole put of an answer into a full cache       < 25 ms  (the encoding plus one durable box commit,
//                                                                bounded by the disk's flush)
#include "features/ai_teacher/data/ai_response_cache.h"
#include "features/ai_teacher/data/chapter_knowledge_index.h"

#include "bench_support.h"
#include "kit/box_store.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// 1,000 summary lines, 800 transcript sentences and 200 questions, in both languages.
ChapterContent largeChapter() {
  QStringList summary;
  QStringList transcript;
  QList<QuizQuestion> questions;
  for (int i = 0; i < 1000; ++i) {
    summary << (i % 2 ? QStringLiteral("पौधे %1 पत्तियों में सूरज की रोशनी से अपना भोजन बनाते हैं").arg(i)
                      : QStringLiteral("Line %1: green plants make their own food from sunlight and water").arg(i));
  }
  for (int i = 0; i < 800; ++i) {
    transcript << QStringLiteral("In part %1 the teacher explains how roots carry water up the stem.").arg(i);
  }
  for (int i = 0; i < 200; ++i) {
    questions << QuizQuestion{.question = QStringLiteral("Question %1: which part of the plant makes food?").arg(i),
                              .options = {QStringLiteral("Leaf"), QStringLiteral("Root")}};
  }
  return ChapterContent{.className = QStringLiteral("Class_8"),
                        .subject = QStringLiteral("Science"),
                        .chapterName = QStringLiteral("Food_of_Plants"),
                        .transcript = transcript.join(QLatin1Char(' ')),
                        .summary = summary.join(QLatin1Char('\n')),
                        .questions = questions};
}

void BM_PreloadLargeChapter(benchmark::State& state) {
  const ChapterContent chapter = largeChapter();
  ChapterKnowledgeIndex index;
  for (auto _ : state) {
    index.preload(chapter);
    benchmark::DoNotOptimize(index.passages().size());
  }
  state.counters["passages"] = static_cast<double>(index.passages().size());
}
BENCHMARK(BM_PreloadLargeChapter)->Unit(benchmark::kMillisecond);

void BM_SearchLargeChapter(benchmark::State& state) {
  ChapterKnowledgeIndex index;
  index.preload(largeChapter());
  const QString question = QStringLiteral("How do the roots of a plant carry water to the leaves?");
  for (auto _ : state) {
    auto match = index.search(question, 0.38);
    benchmark::DoNotOptimize(match);
  }
}
BENCHMARK(BM_SearchLargeChapter)->Unit(benchmark::kMillisecond);

const QString kBenchChapter = QStringLiteral("Class_8/Science/Food_of_Plants");

QString longAnswer() {
  return QStringLiteral("प्रकाश संश्लेषण में पौधे भोजन बनाते हैं। Plants make food. ").repeated(20).left(600);
}

// A cache of 200 answers of 600 characters, stored in a "settings" box of its own.
struct FullCache {
  QTemporaryDir folder;
  std::unique_ptr<AiResponseCache> cache;

  FullCache() {
    bench::application();
    kit::BoxStore::instance().init(folder.path());
    kit::BoxStore::instance().openBox(QStringLiteral("settings")).clear();
    cache = std::make_unique<AiResponseCache>();
    for (int i = 0; i < AiResponseCache::kMaxEntries; ++i) {
      bench::run(cache->put(kBenchChapter, QString::number(i), longAnswer()));
    }
  }
  ~FullCache() { kit::BoxStore::instance().closeAll(); }
};

// What every put writes: the whole cache as one JSON object.
void BM_EncodeFullCache(benchmark::State& state) {
  const FullCache full;
  for (auto _ : state) {
    QString text = full.cache->toJsonText();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(full.cache->toJsonText().toUtf8().size());
}
BENCHMARK(BM_EncodeFullCache)->Unit(benchmark::kMillisecond);

void BM_PutIntoFullCache(benchmark::State& state) {
  const FullCache full;
  const QString answer = longAnswer();
  int next = AiResponseCache::kMaxEntries;
  for (auto _ : state) bench::run(full.cache->put(kBenchChapter, QString::number(next++), answer));
}
BENCHMARK(BM_PutIntoFullCache)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
