#pragma once

#include "features/content/domain/chapter_content.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <optional>

// The chapter being taught. Once a chapter (or none) has been chosen explicitly, nothing chooses
// for the teacher again during this run.
class SelectedChapterNotifier : public kit::Notifier<std::optional<ChapterContent>> {
 public:
  void select(std::optional<ChapterContent> chapter);
  bool wasChosenExplicitly() const { return m_explicit; }

 private:
  bool m_explicit = false;
};

extern const kit::Provider<SelectedChapterNotifier> selectedChapterProvider;
