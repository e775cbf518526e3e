#pragma once

#include "core/chapter_package/models/loaded_chapter_package.h"
#include "features/chapter_player/runtime/state/runtime_state.h"

#include <chrono>

// Turns a position inside the current sentence's clip into the word being spoken and the sentence,
// paragraph, formula, diagram and page that go with it. Scans only that sentence's word timings, the
// formulas and the diagrams.
class RuntimeTimeline {
 public:
  static TimelineState resolve(const LoadedChapterPackage& package, std::chrono::milliseconds position,
                               const PkgSentence& sentence, int sentenceIndex);
};
