#pragma once

// Syllabus plans made by hand: a few subjects, each with some of its chapters completed.
#include "features/academic_planning/domain/syllabus_state.h"

#include <QList>
#include <QString>

namespace lumora::test {

struct PlannedSubject {
  QString className;
  QString subject;
  int completed = 0;
  int total = 0;
};

// The subjects' chapters in the order given ("<subject> 1", ...), each planned on `day`, the first
// `completed` of a subject completed at that day's noon.
inline QList<ChapterSchedule> plannedChapters(const QList<PlannedSubject>& subjects,
                                              const kit::LocalDateTime& day = kit::LocalDateTime(2026, 3,
                                                                                                 2)) {
  QList<ChapterSchedule> chapters;
  for (const PlannedSubject& s : subjects) {
    for (int i = 1; i <= s.total; ++i) {
      const QString name = s.subject + QLatin1Char(' ') + QString::number(i);
      ChapterSchedule entry{.chapterPath = QStringLiteral("C:/content/") + s.className + QLatin1Char('/') +
                                           s.subject + QLatin1Char('/') + name,
                            .className = s.className,
                            .subject = s.subject,
                            .chapterName = name,
                            .scheduledDate = day};
      if (i <= s.completed) {
        entry.isCompleted = true;
        entry.completedAt = day.date() + std::chrono::hours(12);
      }
      chapters << entry;
    }
  }
  return chapters;
}

inline SyllabusState loadedPlan(const QList<PlannedSubject>& subjects) {
  return SyllabusState{.chapters = plannedChapters(subjects), .loaded = true};
}

}  // namespace lumora::test
