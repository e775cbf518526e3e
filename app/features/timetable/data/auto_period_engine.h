#pragma once

#include "features/academic_planning/data/syllabus_engine.h"
#include "features/content/domain/chapter_content.h"
#include "features/timetable/domain/live_class_resolution.h"
#include "features/timetable/domain/weekly_timetable.h"
#include "kit/date_time.h"
#include "kit/provider.h"

#include <QList>
#include <QString>

#include <optional>

// The per-chapter teaching progress of the whole installation, kept in the "settings" box under
// "chapter_done_" + chapter id (finished) and "playback_pos_" + chapter id (where its video stopped),
// and the decision of what the live class shows in the current period.
class AutoPeriodEngine {
 public:
  static constexpr const char* kDonePrefix = "chapter_done_";
  static constexpr const char* kPositionPrefix = "playback_pos_";

  // A new list of the same chapters by the number in the chapter name (9999, last, when it has none),
  // equal numbers by chapter name in text order; `chapters` is not changed.
  QList<ChapterContent> orderedChapters(const QList<ChapterContent>& chapters) const;
  // Whether the chapter is marked finished: the stored value true; false when absent, of another
  // kind or unreadable.
  bool isCompleted(const QString& chapterId) const;
  // Where the chapter's video stopped, in whole seconds: the stored whole number; 0 when absent, of
  // another kind or unreadable.
  qint64 positionFor(const QString& chapterId) const;
  // Keeps where the chapter's video stopped; nothing for 0 or less, and a failing write is ignored.
  void savePosition(const QString& chapterId, int seconds) const;
  // Marks the chapter finished, forgets its video position, then marks its entry in the syllabus
  // plan by its folder. A failure of the two box steps is logged and the plan is still marked.
  void markCompleted(const ChapterContent& chapter) const;

  // The chapter the class should be taught next in the subject: of its chapters with a video (class
  // name exact, subject without regard to case), the first unfinished one by chapter order, or the
  // last one when all are finished; none when there is no such chapter.
  std::optional<ChapterContent> nextChapterToTeach(const QList<ChapterContent>& chapters,
                                                   const QString& className, const QString& subject) const;
  // What the live class shows at `now`: idle without a week or a running period; the AI teaching (or
  // in the last five minutes testing, when the chapter has questions) when the period's teacher is the
  // AI teacher or `manualAiOverride` is set; otherwise the human teacher's period. `week` is the live
  // class's week, or none.
  LiveClassResolution resolve(const QList<ChapterContent>& chapters, const QString& liveClassName,
                              bool manualAiOverride, const kit::LocalDateTime& now,
                              const std::optional<WeeklyTimetable>& week) const;

 private:
  SyllabusEngine m_syllabus;
};

extern const kit::Provider<AutoPeriodEngine> autoPeriodEngineProvider;
