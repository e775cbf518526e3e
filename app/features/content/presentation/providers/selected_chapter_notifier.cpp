#include "features/content/presentation/providers/selected_chapter_notifier.h"

void SelectedChapterNotifier::select(std::optional<ChapterContent> chapter) {
  m_explicit = true;
  setState(std::move(chapter));
}

const kit::Provider<SelectedChapterNotifier> selectedChapterProvider{
    QStringLiteral("selectedChapterProvider"),
    [](kit::Ref&) { return std::make_shared<SelectedChapterNotifier>(); }};
