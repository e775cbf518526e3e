#pragma once

#include "core/syllabus/syllabus_engine.h"
#include "features/content/domain/chapter_content.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// The per-chapter teaching progress of the whole installation, kept in the "settings" box under
// "chapter_done_" + chapter id (finished) and "playback_pos_" + chapter id (where its video stopped).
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
  // Marks the chapter finished, forgets its video position, then marks its entry in the syllabus
  // plan by its folder. A failure of the two box steps is logged and the plan is still marked.
  void markCompleted(const ChapterContent& chapter) const;

 private:
  SyllabusEngine m_syllabus;
};

extern const kit::Provider<AutoPeriodEngine> autoPeriodEngineProvider;
