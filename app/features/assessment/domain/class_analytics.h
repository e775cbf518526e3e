#pragma once

#include "core/attendance/daily_attendance_state.h"
#include "features/learning/domain/quiz_result.h"

#include <QList>
#include <QPair>
#include <QString>

// The class figures of the assessment view, computed once from the quiz results and today's marks of
// the selected class.
struct ClassAnalytics {
  int totalStudents = 0;
  double averageQuizScore = 0;  // mean of the per-quiz shares, 0 to 1
  double attendanceRate = 0;    // today's present share, 0 to 1
  int totalQuizzes = 0;
  // Mean share per subject, subjects in order of first appearance in the newest-first results.
  QList<QPair<QString, double>> subjectAverages{};

  // Only present marks count (late, leave, half day and medical do not); no marks give 0.
  static ClassAnalytics compute(const QList<QuizResult>& newestFirst, int totalStudents,
                                const QList<DailyAttendanceState::Mark>& todaysMarks);

  bool operator==(const ClassAnalytics&) const = default;
};
