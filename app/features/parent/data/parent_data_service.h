#pragma once

#include "features/parent/data/parent_dashboard_data.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QString>
#include <QStringList>

#include <optional>

struct Student;

// Gathers what the parent home shows of one child from this device's "settings" and "quiz_results"
// boxes. Nothing is written and nothing fails: a source that cannot be read gives nothing.
class ParentDataService {
 public:
  // The child `childId` of the school `schoolId`: the entry of that school's cached class rosters,
  // that school's daily records, the day's homework, the ten newest quizzes and the notices. An empty
  // child id, or no school, gives the empty record (hasChild false).
  static ParentDashboardData load(const QString& childId, const std::optional<QString>& schoolId);

  // The roster entry of `childId` among the cached rosters of `schoolId` ("students_<school>_<class>");
  // rosters that cannot be read are passed over.
  static std::optional<Student> _findChild(const QString& childId, const QString& schoolId,
                                           const QStringList& keys);
  // The child's daily records of `schoolId`, walked in the box's order up to the first that cannot be
  // read.
  static AttendanceSummary _loadAttendance(const QString& childId, const QString& schoolId,
                                           const QStringList& keys);
  static QList<HomeworkItem> _loadHomework();
  static QList<QuizResult> _loadQuizResults();
  // The two notices for parents, dated from `now`.
  static QList<SchoolNotice> notices(const kit::LocalDateTime& now);
};

// The id of the child the parent home shows: the first of the signed-in parent's linked students,
// "" for a parent without one.
extern const kit::Provider<kit::Notifier<QString>> linkedChildIdProvider;
// ParentDataService::load of the linked child in the signed-in user's school, computed once per
// child id (and user).
extern const kit::Provider<ParentDashboardData> parentDashboardProvider;
