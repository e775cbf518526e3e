#pragma once

#include "core/chapter_package/models/loaded_chapter_package.h"
#include "features/chapter_player/runtime/state/runtime_state.h"

#include <memory>

// Turns a timeline into the rectangles the chapter player draws. Equal inputs in a row give the very
// same frame object, so a state change that carries it is no change of the highlight. The id maps of
// the last three packages used are kept for the whole process (used from the event loop only).
class PackageHighlightResolver {
 public:
  static constexpr int kIndexedPackages = 3;

  static std::shared_ptr<const HighlightFrame> resolve(const LoadedChapterPackage& package,
                                                       const TimelineState& timeline);

  // The packages indexed now, least recently used first; and a clean start (the memo and every index).
  static QStringList indexedPackages();
  static void reset();
};
