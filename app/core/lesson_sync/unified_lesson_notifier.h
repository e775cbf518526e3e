#pragma once

#include "core/lesson_sync/unified_lesson.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <optional>

// Holds the lesson being taught (none until one is recorded) and saves every change of it.
class UnifiedLessonNotifier : public kit::Notifier<std::optional<UnifiedLesson>> {
 public:
  static constexpr const char* kKey = "unified_lesson";
  // The member of a "/smart_board" navigation's extra map that asks the board to open on this lesson.
  static constexpr const char* kOpenOnBoardExtra = "openUnifiedLesson";

  // Starts with the stored lesson when "unified_lesson" holds a map; anything else is no lesson.
  UnifiedLessonNotifier();

  // Records the lesson; the same four values again change nothing, not even the time.
  void setLesson(const QString& classLabel, const QString& subject, qint64 chapterNo, const QString& mode);
  // Changes the mode of the lesson held; nothing without a lesson or for the same mode.
  void setMode(const QString& mode);

 private:
  void _save();
};

extern const kit::Provider<UnifiedLessonNotifier> unifiedLessonProvider;
