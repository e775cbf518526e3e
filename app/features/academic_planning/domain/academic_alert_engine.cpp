/*
 * Turns overdue chapter counts, the week's timetable and quiz accuracies into bilingual alerts. A
 * caller first counts the overdue chapters with overdueBySubject and hands the result to compute,
 * which passes one list through three helpers. Each helper appends what it finds and leaves
 * earlier entries alone, so the order of the calls settles the order among equal severities once
 * the final sort has ranked the list.
 */
#include "features/academic_planning/domain/academic_alert_engine.h"

#include "features/academic_planning/domain/syllabus_state.h"
#include "features/ai_teaching/data/ai_teaching_analytics_service.h"
#include "features/timetable/domain/period.h"
#include "features/timetable/domain/weekly_timetable.h"
#include "kit/format.h"

#include <algorithm>

namespace {

QString alertNumber(qint64 n) {
  return QString::number(n);
}

// Counts of 0 or less are skipped, since the map comes from the caller. One or two overdue
// chapters make a warning, three or more a critical alert.
void behindSchedule(const AcademicAlertEngine::OverdueMap& overdue, QList<AcademicAlert>& alerts) {
  for (const auto& [subject, n] : overdue) {
    if (n <= 0) continue;
    alerts.append(
        {.title = BiText(QStringLiteral("Subject behind schedule"), QStringLiteral("विषय अनुसूची से पीछे")),
         .message = BiText(
             subject + QStringLiteral(" has ") + alertNumber(n) +
                 QStringLiteral(" chapter(s) overdue against the planned schedule."),
             subject + QStringLiteral(" में ") + alertNumber(n) + QStringLiteral(" चैप्टर योजना अनुसूची से पीछे हैं।")),
         .severity = n >= 3 ? AlertSeverity::critical : AlertSeverity::warning});
  }
}

// Every period of the week that is taught: games and exam periods count, breaks and the assembly not.
void staffing(const WeeklyTimetable& week, QList<AcademicAlert>& alerts) {
  int teaching = 0;
  int vacant = 0;
  int byAi = 0;
  for (const auto& [day, periods] : week.schedule.days()) {
    for (const Period& period : periods) {
      if (period.isBreak || period.isAssembly) continue;
      ++teaching;
      // Trimming makes a name of blanks alone count as vacant, just like an empty one.
      const QString teacher = period.teacherName.trimmed();
      if (teacher.isEmpty()) ++vacant;
      if (period.isTaughtByAiTeacher()) ++byAi;
    }
  }
  // A week with no taught period gives no staffing alert, and the share below never divides by
  // zero.
  if (teaching == 0) return;
  if (vacant > 0) {
    alerts.append(
        {.title = BiText(QStringLiteral("Teacher vacancies"), QStringLiteral("टीचर की कमी")),
         .message = BiText(
             alertNumber(vacant) + QStringLiteral(" period(s) in the timetable have no teacher name AND are "
                                                  "not marked \"AI Teacher\" — mark them so AI can cover "
                                                  "the class, or assign a teacher."),
             alertNumber(vacant) + QStringLiteral(" पीरियड में न कोई टीचर नाम है, न ही \"AI Teacher\" चिह्नित "
                                                  "है — या तो टीचर लगाएँ या AI Teacher मार्क करें।")),
         .severity = AlertSeverity::warning});
  }
  // Both limits are exclusive, and the warning level is not used here. Of 30 taught periods, 12
  // with the AI teacher give 0.4 and no alert, 13 give 43% as a note, 18 give 0.6 and still a
  // note, 19 give 63% and a critical alert.
  const double share = static_cast<double>(byAi) / teaching;
  if (share > 0.4) {
    const QString p = alertNumber(kit::roundToInt(share * 100));
    alerts.append(
        {.title = BiText(QStringLiteral("High AI-substitute usage"), QStringLiteral("AI प्रतिस्थापन ज़्यादा")),
         .message = BiText(p + QStringLiteral("% of periods this week are taught by AI Teacher — consider "
                                              "recruiting for the vacant subjects."),
                           QStringLiteral("इस सप्ताह ") + p +
                               QStringLiteral("% पीरियड AI Teacher पढ़ा रहा है — ख़ाली विषयों के लिए भर्ती "
                                              "पर विचार करें।")),
         .severity = share > 0.6 ? AlertSeverity::critical : AlertSeverity::info});
  }
}

// Accuracy is a share, not a percentage: 0.42 is shown as 42%. Exactly 0.5 raises nothing.
void weakSubjects(const AiTeachingAnalyticsService& analytics, QList<AcademicAlert>& alerts) {
  for (const auto& [subject, accuracy] : analytics.subjectAccuracy()) {
    if (accuracy >= 0.5) continue;
    const QString p = alertNumber(kit::roundToInt(accuracy * 100));
    alerts.append(
        {.title = BiText(QStringLiteral("Weak subject performance"), QStringLiteral("कमज़ोर विषय प्रदर्शन")),
         .message = BiText(subject + QStringLiteral(": class quiz accuracy is only ") + p +
                               QStringLiteral("% — consider a revision pass."),
                           subject + QStringLiteral(": क्लास की क्विज़ सटीकता सिर्फ़ ") + p +
                               QStringLiteral("% है — दोहराव कराएँ।")),
         .severity = AlertSeverity::warning});
  }
}

}  // namespace

AcademicAlertEngine::OverdueMap AcademicAlertEngine::overdueBySubject(const SyllabusState& plan) {
  OverdueMap counts;
  for (const ChapterSchedule& chapter : plan.overdueChapters()) {
    // A linear search over a list, not a sorted map, keeps the subjects in the order they first
    // appear: overdue chapters of Maths, Science, Maths give Maths 2, Science 1.
    auto found = std::find_if(counts.begin(), counts.end(),
                              [&chapter](const auto& entry) { return entry.first == chapter.subject; });
    if (found == counts.end()) {
      counts.append({chapter.subject, 1});
    } else {
      ++found->second;
    }
  }
  return counts;
}

QList<AcademicAlert> AcademicAlertEngine::compute(const AiTeachingAnalyticsService& analytics,
                                                  const OverdueMap& overdue, const WeeklyTimetable& week) {
  QList<AcademicAlert> alerts;
  behindSchedule(overdue, alerts);
  staffing(week, alerts);
  weakSubjects(analytics, alerts);
  // The comparison relies on the enum running from info up to critical, so a new severity must be
  // declared at its rank. The sort has to be stable to keep the helpers' order among equals: Maths
  // with 1 overdue, Science with 4 and an AI share of 0.45 come out as Science, Maths, AI share.
  std::stable_sort(alerts.begin(), alerts.end(), [](const AcademicAlert& a, const AcademicAlert& b) {
    return static_cast<int>(a.severity) > static_cast<int>(b.severity);
  });
  return alerts;
}
