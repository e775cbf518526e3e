/*
 * Gives assessment tests a class whose roster and attendance come from plain fields, while quiz
 * results and manual marks go through the real boxes. The overrides build the two providers from
 * those fields, and the assessment notifier then reads them together with the boxes. A test
 * therefore sets its fields and stores its quizzes before it first calls assessment().
 */
#pragma once

// Class assessment on the app test device: quiz results and manual marks in the boxes, and the selected
// class's roster and today's marks given by the test.
#include "core/attendance/attendance_provider.h"
#include "core/attendance/class_roster.h"
#include "features/assessment/presentation/providers/assessment_notifier.h"
#include "features/learning/domain/quiz_result.h"
#include "kit/box_store.h"

#include "support/app_test_device.h"

#include <memory>

namespace assessment_test {

using namespace lumora::test;

// Only the day of March 2026 varies, so a higher day means a newer result.
inline QuizResult quizResult(const QString& subject, int score, int total, int day,
                             const QString& chapter = "Light_and_Shadow") {
  return QuizResult{.className = "Class_8",
                    .subject = subject,
                    .chapterName = chapter,
                    .score = score,
                    .total = total,
                    .completedAt = kit::LocalDateTime(2026, 3, day, 10, 0)};
}

// The roll number is the last two characters of the id: "s01" gives "01".
inline Student rosterStudent(const QString& id, const QString& name) {
  return Student{.id = id, .name = name, .className = "Class_8", .rollNumber = id.right(2)};
}

class AssessmentDevice : public AppTestDevice {
 protected:
  // The lambdas read the fields when a provider is built, so a later change to a field does not
  // reach a provider already built.
  std::vector<kit::Override> extraOverrides() override {
    return {
        studentListProvider.overrideWith([this](kit::Ref&) { return std::make_shared<ClassRoster>(roster); }),
        attendanceProvider.overrideWith([this](kit::Ref&) {
          return std::make_shared<AttendanceNotifier>(
              DailyAttendanceState{.className = "Class_8", .statusMap = marks});
        })};
  }

  kit::Box& quizBox() { return kit::BoxStore::instance().box(QStringLiteral("quiz_results")); }
  void putQuiz(const QString& key, const QuizResult& r) { quizBox().put(key, r.toStoredText()); }
  AssessmentNotifier& assessment() { return read(assessmentProvider); }

  ClassRoster roster{.students = {rosterStudent("s01", "Asha Verma"), rosterStudent("s02", "Ravi Kumar"),
                                  rosterStudent("s03", "सीता देवी")}};
  // With one of the three late, the attendance rate is 2/3, since late does not count as present.
  QList<DailyAttendanceState::Mark> marks{{"s01", AttendanceStatus::present},
                                          {"s02", AttendanceStatus::present},
                                          {"s03", AttendanceStatus::late}};
};

}  // namespace assessment_test
