/*
 * Stores the new content kind, looks for the selected lesson's counterpart in that kind's list,
 * and then takes one of two ways: it selects the counterpart, or it writes the mode to the lesson
 * directly.
 */
#include "features/smart_board/presentation/pages/smart_board/lesson_mode_switch.h"

#include "core/lesson_sync/unified_lesson_notifier.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/smart_board/domain/teaching_case.h"
#include "features/smart_board/presentation/providers/smart_board_cells.h"
#include "kit/provider.h"

void switchLessonMode(kit::ProviderContainer& container, ContentKind kind,
                      const std::optional<ChapterContent>& selected, const LessonLists& lists) {
  const QList<ChapterContent>& target = kind == ContentKind::video    ? lists.video
                                        : kind == ContentKind::online ? lists.online
                                                                      : lists.ebook;
  container.read(sbContentKindProvider).setState(kind);
  const std::optional<ChapterContent> match = matchLessonIn(selected, target);
  // Chapters are compared by id. A match that is already selected goes on below like no match at
  // all, because there is no new chapter to select.
  if (match && (!selected || match->id() != selected->id())) {
    container.read(selectedChapterProvider).select(*match);
    return;
  }
  UnifiedLessonNotifier& lesson = container.read(unifiedLessonProvider);
  // Without a selection there is no class, subject or number to record, so only the mode is set.
  if (!selected) {
    lesson.setMode(lessonModeText(kind));
    return;
  }
  lesson.setLesson(selected->className, selected->subject, lessonClassNo(selected->chapterName),
                   lessonModeText(kind));
}
