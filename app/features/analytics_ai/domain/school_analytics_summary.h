#pragma once

#include <QList>
#include <QString>

// One subject of the latest exams: the mean of its mark percentages.
struct SubjectPerformance {
  QString subject;
  double averagePercent = 0;

  bool operator==(const SubjectPerformance&) const = default;
};

// A weak subject (it names a subject, not a student) with the advice shown under it.
struct WeakStudentReport {
  QString subject;
  double percent = 0;
  QString note;

  bool operator==(const WeakStudentReport&) const = default;
};

// A short advisory insight. The built-in rules use the categories "attendance", "exams" and "general";
// the online model may give others. Above 0.6 the screen marks it serious.
struct AnalyticsInsight {
  QString title;
  QString titleHi;
  QString detail;
  QString category;
  double severity = 0;

  bool operator==(const AnalyticsInsight&) const = default;
};

// One school's summary as the analytics screen shows it; made afresh for each load, never stored.
struct SchoolAnalyticsSummary {
  int totalStudents = 0;
  double attendanceRate = 0;             // today's present share, 0 to 1
  double averageExamScore = 0;           // mean percentage over every mark of the latest exams
  QList<SubjectPerformance> subjects{};  // weakest first
  QList<WeakStudentReport> weakAreas{};  // at most five
  QList<AnalyticsInsight> insights{};

  bool operator==(const SchoolAnalyticsSummary&) const = default;
};
