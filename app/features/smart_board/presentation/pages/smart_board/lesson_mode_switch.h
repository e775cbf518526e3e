#pragma once

#include "features/content/domain/chapter_content.h"
#include "features/smart_board/domain/content_kind.h"

#include <QList>

#include <optional>

namespace kit {
class ProviderContainer;
}

// The chapter lists the board can switch between, each in scan order.
struct LessonLists {
  QList<ChapterContent> video{};
  QList<ChapterContent> ebook{};
  QList<ChapterContent> online{};
};

// Switches the board to `kind` and moves the selection to the matching lesson of that kind. When the
// match is another chapter (or none was selected) it is selected, and the chapter listener records it
// as the lesson being taught; otherwise the selection stays and the lesson records the new mode.
void switchLessonMode(kit::ProviderContainer& container, ContentKind kind,
                      const std::optional<ChapterContent>& selected, const LessonLists& lists);
