/*
 * Computes the class figures in one pass over the quiz results and one over today's marks, keeping
 * no state. Shares of 0.5 and 0.7 in Science and 1.0 in Maths give averages of 0.6 and 1.0, and
 * 0.733 overall.
 */
#include "features/assessment/domain/class_analytics.h"

#include <algorithm>

ClassAnalytics ClassAnalytics::compute(const QList<QuizResult>& newestFirst, int totalStudents,
                                       const QList<DailyAttendanceState::Mark>& todaysMarks) {
  ClassAnalytics a;
  a.totalStudents = totalStudents;
  a.totalQuizzes = static_cast<int>(newestFirst.size());
  double sum = 0;
  // A list searched in order, not a map, so subjects keep the order in which they first appear.
  // Each entry holds the sum and the count.
  QList<QPair<QString, QPair<double, int>>> bySubject;
  for (const QuizResult& r : newestFirst) {
    const double share = r.share();
    sum += share;
    auto found = std::find_if(bySubject.begin(), bySubject.end(),
                              [&r](const auto& entry) { return entry.first == r.subject; });
    if (found == bySubject.end()) {
      bySubject.append({r.subject, {share, 1}});
    } else {
      found->second.first += share;
      ++found->second.second;
    }
  }
  a.averageQuizScore = newestFirst.isEmpty() ? 0 : sum / static_cast<double>(newestFirst.size());
  for (const auto& [subject, total] : bySubject)
    a.subjectAverages.append({subject, total.first / total.second});
  int present = 0;
  // The comparison adds 1 when true and 0 when false.
  for (const DailyAttendanceState::Mark& mark : todaysMarks)
    present += mark.second == AttendanceStatus::present;
  a.attendanceRate = todaysMarks.isEmpty() ? 0 : static_cast<double>(present) / todaysMarks.size();
  return a;
}
