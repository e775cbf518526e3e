// The timeline and the highlight of one position report, for a package of 5,000 words (500 sentences of
// ten words, 120 paragraphs, 80 formulas, 40 diagrams over 60 pages). Budgets: a report whose word
// moved on (timeline, then a highlight frame built anew) under 20 us; a report on the same word (the
// highlight answered from its memo) under 1 us.
#include "features/chapter_player/runtime/highlight/package_highlight_resolver.h"
#include "features/chapter_player/runtime/timeline/runtime_timeline.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kSentences = 500;
constexpr int kWordsPerSentence = 10;
constexpr int kWordMs = 300;

std::shared_ptr<const LoadedChapterPackage> bigPackage() {
  QList<PkgWord> words;
  QList<PkgSentence> sentences;
  QList<PkgParagraph> paragraphs;
  QList<PkgFormula> formulas;
  QList<PkgDiagram> diagrams;
  QHash<QString, PkgSentenceTiming> timings;
  for (int p = 0; p < 120; ++p) {
    paragraphs.append({QStringLiteral("para_%1").arg(p), PkgRect{40, 50.0 + p % 6 * 120, 560, 160.0 + p % 6 * 120}});
  }
  for (int f = 0; f < 80; ++f) {
    formulas.append({QStringLiteral("formula_%1").arg(f), QStringLiteral("para_%1").arg(f * 3 / 2), 0.5, 1.5});
  }
  for (int d = 0; d < 40; ++d) {
    diagrams.append({QStringLiteral("diagram_%1").arg(d), 1 + d * 3 / 2, PkgRect{300, 400, 560, 700}});
  }
  for (int s = 0; s < kSentences; ++s) {
    const QString sid = QStringLiteral("sentence_%1").arg(s);
    PkgSentence sentence{sid, 1 + s * 60 / kSentences, QStringLiteral("para_%1").arg(s * 120 / kSentences), {}, true,
                         double(s % 4), double(s % 4 + 1)};
    PkgSentenceTiming timing{kWordsPerSentence * kWordMs, {}};
    for (int w = 0; w < kWordsPerSentence; ++w) {
      const QString wid = sid + QStringLiteral("_word_%1").arg(w);
      words.append({wid, PkgRect{40.0 + w * 50, 60.0 + s % 30 * 24, 85.0 + w * 50, 76.0 + s % 30 * 24}});
      sentence.wordIds << wid;
      timing.words.append({wid, w * kWordMs + 20, (w + 1) * kWordMs - 20});
    }
    sentences.append(sentence);
    timings.insert(sid, timing);
  }
  auto package = std::make_shared<const LoadedChapterPackage>(
      QStringLiteral("f").repeated(64), QStringLiteral("/cache/chapter"), PkgMetadata{"Class_8", "Science", "Light"},
      words, sentences, paragraphs, formulas, diagrams, timings);
  // The lookups are built once, at the first use after the load, as in the player.
  (void)package->wordById();
  (void)package->sentenceById();
  (void)package->voicedSentences();
  return package;
}

const LoadedChapterPackage& package() {
  static const std::shared_ptr<const LoadedChapterPackage> big = bigPackage();
  return *big;
}

// Every report on another word: each one resolves a new frame.
void BM_ReportOnANewWord(benchmark::State& state) {
  const LoadedChapterPackage& p = package();
  const QList<PkgSentence>& voiced = p.voicedSentences();
  int sentence = 0;
  int word = 0;
  for (auto _ : state) {
    const std::chrono::milliseconds at(word * kWordMs + 150);
    TimelineState timeline = RuntimeTimeline::resolve(p, at, voiced[sentence], sentence);
    benchmark::DoNotOptimize(PackageHighlightResolver::resolve(p, timeline));
    if (++word == kWordsPerSentence) {
      word = 0;
      sentence = (sentence + 1) % kSentences;
    }
  }
}
BENCHMARK(BM_ReportOnANewWord);

// Reports 100 ms apart as the voice plays: three of four stay on their word.
void BM_ReportWhilePlaying(benchmark::State& state) {
  const LoadedChapterPackage& p = package();
  const QList<PkgSentence>& voiced = p.voicedSentences();
  int sentence = 0;
  qint64 ms = 0;
  for (auto _ : state) {
    TimelineState timeline = RuntimeTimeline::resolve(p, std::chrono::milliseconds(ms), voiced[sentence], sentence);
    benchmark::DoNotOptimize(PackageHighlightResolver::resolve(p, timeline));
    ms += 100;
    if (ms >= kWordsPerSentence * kWordMs) {
      ms = 0;
      sentence = (sentence + 1) % kSentences;
    }
  }
}
BENCHMARK(BM_ReportWhilePlaying);

// The highlight alone for a timeline equal to the last one: the memo's answer.
void BM_HighlightMemoHit(benchmark::State& state) {
  const LoadedChapterPackage& p = package();
  const TimelineState timeline = RuntimeTimeline::resolve(p, std::chrono::milliseconds(1000), p.voicedSentences()[250], 250);
  (void)PackageHighlightResolver::resolve(p, timeline);
  for (auto _ : state) benchmark::DoNotOptimize(PackageHighlightResolver::resolve(p, timeline));
}
BENCHMARK(BM_HighlightMemoHit);

// The timeline alone, at the last sentence (its formulas and diagrams scanned to the end).
void BM_TimelineOnly(benchmark::State& state) {
  const LoadedChapterPackage& p = package();
  const PkgSentence& last = p.voicedSentences().last();
  for (auto _ : state) {
    benchmark::DoNotOptimize(RuntimeTimeline::resolve(p, std::chrono::milliseconds(2500), last, kSentences - 1));
  }
}
BENCHMARK(BM_TimelineOnly);

}  // namespace

BENCHMARK_MAIN();
