#pragma once

#include "features/analytics_ai/domain/school_analytics_summary.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class OnlineModelRequests;
class StudentFirestoreService;

namespace cloud {
class Firestore;
}

// Builds a school's analytics summary from its student records, today's attendance day maps in the
// settings box and its latest exams with their marks; the insights come from the online model when a
// key is set, else (and whenever its answer is unusable) from built-in rules. Writes nothing.
class AnalyticsAiService {
 public:
  static constexpr double kRateWithoutDayMap = 0.85;
  static constexpr int kLatestExams = 10;
  static constexpr int kMaxWeakAreas = 5;
  static const char* const kSystemInstruction;

  // The average and subjects of the latest exams.
  struct ExamAggregates {
    double averagePercent = 0;
    QList<SubjectPerformance> subjects{};
  };

  AnalyticsAiService(cloud::Firestore& db, const StudentFirestoreService& students,
                     OnlineModelRequests& online)
      : m_db(db), m_students(students), m_online(online) {}

  // Fails with the error of the student read, the exams query or a marks read.
  QCoro::Task<SchoolAnalyticsSummary> buildSummary(QString schoolId);
  // The mean mark percentage of the latest exams and each subject's, weakest first; no subject when no
  // exam holds a mark. Fails with the error of the exams query or a marks read.
  QCoro::Task<ExamAggregates> loadExamAggregates(QString schoolId);

  // Present marks over all marks of every class's day map of the school for `day` (2025-03-05). Maps that
  // do not read are left out; 0.85 when none reads, 0 when all that read are empty.
  static double attendanceRate(const QString& schoolId, const QString& day);
  // The subjects below 50, weakest first, else the weakest one alone; at most five.
  static QList<WeakStudentReport> findWeakStudents(const QList<SubjectPerformance>& weakestFirst);
  // The built-in insights: one on attendance, one on exams below an average of 60, then the first two
  // weak areas.
  static QList<AnalyticsInsight> offlineInsights(const ExamAggregates& exams,
                                                 const QList<WeakStudentReport>& weak, double rate);
  // The user text sent to the model.
  static QString promptOf(int students, double rate, double averagePercent,
                          const QList<WeakStudentReport>& weak);
  // The insights of a model answer: its JSON array from the first "[" to the last "]"; none when there
  // is no such array or it does not read.
  static std::optional<QList<AnalyticsInsight>> insightsOfAnswer(const QString& answer);

 private:
  QCoro::Task<QList<AnalyticsInsight>> _generateInsights(ExamAggregates exams, int students,
                                                         QList<WeakStudentReport> weak, double rate);

  cloud::Firestore& m_db;
  const StudentFirestoreService& m_students;
  OnlineModelRequests& m_online;
};

extern const kit::Provider<AnalyticsAiService> analyticsAiServiceProvider;
