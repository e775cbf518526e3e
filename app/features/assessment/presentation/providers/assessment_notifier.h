#pragma once

#include "core/attendance/daily_attendance_state.h"
#include "features/assessment/domain/class_analytics.h"
#include "features/assessment/domain/manual_mark.h"
#include "features/learning/domain/quiz_result.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct AssessmentState {
  QList<ManualMark> manualMarks{};            // newest first
  QList<QuizResult> quizResults{};            // newest first
  std::optional<ClassAnalytics> analytics{};  // none until the first load
  bool isLoading = false;

  bool operator==(const AssessmentState&) const = default;
};

// The class assessment view's data, all of it on this machine: the hand-entered marks, the chapter
// quiz results of the learning flow and the class figures computed from them at the first load. The
// figures are not recomputed afterwards; only the manual marks change. UI thread only.
class AssessmentNotifier : public kit::Notifier<AssessmentState> {
 public:
  // The selected class as it is when the figures are computed.
  struct ClassToday {
    int students = 0;
    QList<DailyAttendanceState::Mark> marks{};
  };
  using ClassTodaySource = std::function<ClassToday()>;

  explicit AssessmentNotifier(ClassTodaySource classToday);

  // Reads the manual marks and the quiz results and computes the class figures.
  void load();
  // Why marks out of maxMarks cannot be stored (a maximum of 0 or less, marks below 0 or above the
  // maximum), in the language shown; none when they can.
  static std::optional<QString> refusedMarks(double marks, double maxMarks);
  // Stores a new mark (a fresh id, now as its date, no note) before the others, then shows the list.
  // Answers the refusal or the failure's message, the state unchanged, when it was not stored.
  std::optional<QString> addManualMark(const QString& studentId, const QString& studentName,
                                       const QString& subject, AssessmentType type, double marks,
                                       double maxMarks);
  // Stores the list with the mark of that id given `marks` (everything else kept), then shows it. An id
  // not in the list stores the list unchanged; marks the stored mark's maximum refuses store nothing.
  std::optional<QString> updateMark(const ManualMark& mark, double marks);

  // The stored manual marks; empty when there are none or they do not read.
  static QList<ManualMark> readManualMarks();
  // Every entry of the "quiz_results" box that reads as a quiz result (a map, or JSON text of one),
  // newest first; the teaching counters kept in the same box and anything unreadable are skipped.
  static QList<QuizResult> readQuizResults();

 private:
  std::optional<QString> _store(QList<ManualMark> marks);

  ClassTodaySource m_classToday;
};

// Lives as long as the application and loads once, when first read.
extern const kit::Provider<AssessmentNotifier> assessmentProvider;
