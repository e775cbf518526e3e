#pragma once

#include "features/academic_planning/domain/academic_alert.h"

#include <QList>
#include <QString>

#include <utility>

class AiTeachingAnalyticsService;
struct SyllabusState;
struct WeeklyTimetable;

// The ranked list of academic warnings: subjects behind the plan, periods without a teacher, too many
// periods left to the AI teacher, weak AI-lesson quiz results. Pure: it keeps and writes nothing.
class AcademicAlertEngine {
 public:
  // Subject name and its count, in the order of the subject's first overdue chapter.
  using OverdueMap = QList<std::pair<QString, int>>;

  // The plan's overdue chapters counted per subject, all classes together.
  static OverdueMap overdueBySubject(const SyllabusState& plan);

  // The alerts, critical first, then warnings, then notes; equal severities keep the order in which
  // they were found (behind schedule, vacancies, AI share, weak subjects).
  static QList<AcademicAlert> compute(const AiTeachingAnalyticsService& analytics, const OverdueMap& overdue,
                                      const WeeklyTimetable& week);
};
