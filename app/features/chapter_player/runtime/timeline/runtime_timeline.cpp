#include "features/chapter_player/runtime/timeline/runtime_timeline.h"

namespace {

// The word spoken at `p`: the one whose interval holds it, else the last one already started, so the
// highlight stays on a word through the pauses between words.
std::optional<QString> spokenWordAt(const PkgSentenceTiming* timing, qint64 p) {
  if (!timing) return std::nullopt;
  for (const PkgClipWord& w : timing->words) {
    if (w.startMs <= p && p <= w.endMs) return w.wordId;
  }
  for (auto it = timing->words.crbegin(); it != timing->words.crend(); ++it) {
    if (it->startMs <= p) return it->wordId;
  }
  return std::nullopt;
}

// A formula goes with the sentence when it stands in the same paragraph and the two spans meet; a
// formula or sentence without a span never matches.
std::optional<QString> formulaOf(const LoadedChapterPackage& package, const PkgSentence& sentence) {
  if (!sentence.start || !sentence.end) return std::nullopt;
  for (const PkgFormula& f : package.formulas()) {
    if (f.paragraphId != sentence.paragraphId || !f.start) continue;
    const double end = f.end.value_or(*f.start);
    if (*f.start <= *sentence.end && end >= *sentence.start) return f.id;
  }
  return std::nullopt;
}

std::optional<QString> diagramOn(const LoadedChapterPackage& package, int page) {
  for (const PkgDiagram& d : package.diagrams()) {
    if (d.page == page) return d.id;
  }
  return std::nullopt;
}

}  // namespace

TimelineState RuntimeTimeline::resolve(const LoadedChapterPackage& package, std::chrono::milliseconds position,
                                       const PkgSentence& sentence, int sentenceIndex) {
  const auto& timings = package.timings();
  const auto found = timings.constFind(sentence.id);
  const PkgSentenceTiming* timing = found == timings.cend() ? nullptr : &found.value();
  return TimelineState{
      .sentenceId = sentence.id,
      .wordId = spokenWordAt(timing, position.count()),
      .paragraphId = sentence.paragraphId,
      .formulaId = formulaOf(package, sentence),
      .diagramId = diagramOn(package, sentence.page),
      .page = sentence.page,
      .sentenceIndex = sentenceIndex,
      .sentenceCount = static_cast<int>(package.voicedSentences().size()),
  };
}
