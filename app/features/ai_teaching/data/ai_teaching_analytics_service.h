#pragma once

#include "features/ai_teaching/domain/chapter_teaching_log.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Figures over the AI teaching log: one record per AI-taught chapter on this PC, kept as JSON text under
// "ai_teaching_log_v1" in the "quiz_results" box. Every reading decodes the whole log afresh; anything
// wrong with it (one bad record included) reads as an empty log. Holds no state; UI thread only.
class AiTeachingAnalyticsService {
 public:
  using Share = std::pair<QString, double>;
  using Minutes = std::pair<QString, qint64>;

  static inline const QString kLogKey = QStringLiteral("ai_teaching_log_v1");

  // The records whose completedAt falls on today's date.
  QList<ChapterTeachingLog> today() const;
  qint64 totalMinutes() const;
  // Subjects in order of first appearance; the empty subject is one like any other.
  QList<Minutes> minutesBySubject() const;
  // All right answers over all questions; none without questions.
  std::optional<double> overallQuizAccuracy() const;
  // Mean accuracy per chapter key (each record weighing the same), lowest first.
  QList<Share> chapterAccuracy() const;
  // The same per subject, records without a subject left out.
  QList<Share> subjectAccuracy() const;
  int completedChapterCount() const;
  // Minutes per page over the records with pages read; none without such a record.
  std::optional<double> averagePaceMinutesPerPage() const;
  // Every record, in log order.
  QList<ChapterTeachingLog> records() const { return _readAll(); }

  // Adds one record at the end of the log. A stored log that cannot be read is never overwritten:
  // nothing is written then, and false is returned (also when the box is closed or the write fails).
  bool append(const ChapterTeachingLog& record) const;

 private:
  QList<ChapterTeachingLog> _readAll() const;
};
