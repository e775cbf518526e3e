#pragma once

#include "core/attendance/class_roster.h"
#include "core/attendance/daily_attendance_state.h"
#include "kit/notifier.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace kit {
class ProviderContainer;
}

// Today's marks of one class in one school until they are submitted. A new notifier loads the stored day
// map of its day, or enters every roster student present when there is none that reads. On the demo
// roster it holds no marks (the screen shows the sample students present): every writer is refused and
// nothing is stored.
class AttendanceNotifier : public kit::Notifier<DailyAttendanceState> {
 public:
  // What a rebuilt notifier of the same school, class and day starts from, so that unsubmitted marks
  // survive a rebuild (the cloud roster arriving, a session refresh).
  struct Carry {
    QString schoolId;
    QString className;
    QString day;
    QList<DailyAttendanceState::Mark> statusMap;
    bool dayMapStored = false;
    bool demo = false;
  };

  // `container` gives the sync services when submitting (none: a notifier that cannot submit).
  AttendanceNotifier(QString className, ClassRoster roster, QString schoolId,
                     kit::ProviderContainer* container, std::optional<Carry> previous = std::nullopt);
  // A notifier that only holds `state` (readers' tests, a store that cannot be read).
  explicit AttendanceNotifier(DailyAttendanceState state = {});

  const ClassRoster& roster() const { return m_roster; }
  const QString& schoolId() const { return m_schoolId; }
  bool isDemo() const { return m_roster.isDemo; }
  // Whether a readable day map stood behind the marks (loaded, or written by a submit).
  bool dayMapStored() const { return m_dayMapStored; }
  Carry carry() const;

  // Sets one student's mark (an id not in the map is added at the end); false, changing nothing, on the
  // demo roster. Marks are not refused after a submit.
  bool markStudent(const QString& studentId, AttendanceStatus status);
  // Every entry already in the map becomes present; none is added. Nothing on the demo roster.
  void markAllPresent();
  // Writes the day map and the class's records into the day records list (keeping the other classes'),
  // publishes the day as submitted, queues the records for the cloud and starts a sync run nobody waits
  // for. Answers the failure's message, or none once the day is stored: a failed queueing only leaves the
  // local keys to the sync run's copy of "attendance_" keys. Refused on the demo roster.
  QCoro::Task<std::optional<QString>> submitAttendance();

  // The stored day text (2025-03-05) of a moment and of year, month and day numbers.
  static QString dateKey(const kit::LocalDateTime& at);
  static QString dateKeyOf(int year, int month, int day);

 private:
  void _load(const std::optional<Carry>& previous);
  void _startSync();

  ClassRoster m_roster;
  QString m_schoolId;
  kit::ProviderContainer* m_container = nullptr;
  bool m_dayMapStored = false;
  bool m_submitting = false;
  QList<DailyAttendanceState::Mark> m_submittedMarks;  // as last stored by a submit
  // The sync run started by a submit; declared last.
  kit::TaskScope m_tasks;
};
