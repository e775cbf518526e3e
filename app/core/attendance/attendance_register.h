#pragma once

#include "core/attendance/attendance_status.h"
#include "core/attendance/class_roster.h"
#include "core/attendance/student.h"
#include "kit/date_time.h"
#include "kit/notifier.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <map>
#include <optional>

namespace kit {
class ProviderContainer;
}

// A month's stored marks: student id to (day of month to mark). A student without marks has no entry,
// an unmarked day has none either.
using AttendanceMonthMarks = std::map<QString, std::map<int, AttendanceStatus>>;

// The mark of a student on a day of the month, or none.
std::optional<AttendanceStatus> attendanceMarkOf(const AttendanceMonthMarks& marks, const QString& studentId,
                                                 int day);

// One student's month in counts: P is present and late, A absent, L leave, half day and medical.
struct AttendanceTally {
  int present = 0;
  int absent = 0;
  int leave = 0;
  int entries = 0;  // marked days
  // P of the marked days, rounded half away from zero; none without marked days.
  std::optional<int> percent;

  static AttendanceTally of(const std::map<int, AttendanceStatus>* days);
  static AttendanceTally of(const AttendanceMonthMarks& marks, const QString& studentId);
};

// One class's month as the register shows it.
struct AttendanceRegisterState {
  QString schoolId;
  QString className;
  kit::LocalDateTime month;  // midnight of the month's first day
  QList<Student> students;   // the roster, in roster order
  AttendanceMonthMarks marks;
  bool isDemo = false;  // sample students: shown, never marked

  bool operator==(const AttendanceRegisterState&) const = default;
  AttendanceRegisterState copyWith(AttendanceMonthMarks newMarks) const {
    AttendanceRegisterState next = *this;
    next.marks = std::move(newMarks);
    return next;
  }
  // 28 to 31.
  int daysInMonth() const;
  // The mark of a student on a day of the month, or none.
  std::optional<AttendanceStatus> markOf(const QString& studentId, int day) const {
    return attendanceMarkOf(marks, studentId, day);
  }
};

// The stored day maps of a month: each day that reads as a JSON object gives its entries up to the
// first that is no index 0-5; other days are unmarked. Empty when the store cannot be read.
AttendanceMonthMarks monthlyAttendanceFor(const QString& schoolId, const QString& className, int year,
                                          int month);

// The register of one class: every cell change is shown at once, then written to its day map, queued
// for the cloud and audited, each step tried whatever the one before did. Nothing is written for a
// sample roster.
class AttendanceRegisterNotifier : public kit::Notifier<AttendanceRegisterState> {
 public:
  // `container` gives the queue, the sync run, the audit log and the signed-in user (none: cells are
  // stored only). Starts on the current month.
  AttendanceRegisterNotifier(kit::ProviderContainer* container, QString schoolId, QString className,
                             ClassRoster roster);

  // Shows the month holding `anyDay`.
  void setMonth(const kit::LocalDateTime& anyDay);
  // Shows the same month of another class.
  void setClass(const QString& className, ClassRoster roster);
  // Whether that day of the shown month is today or earlier.
  bool isMarkable(int day) const;
  // Steps the cell along the register cycle and writes it; nothing for a day later than today or a
  // sample student.
  QCoro::Task<> cycleCell(Student student, int day);
  // Writes `status` for every roster student on that day, one after the other.
  QCoro::Task<> markColumnAll(int day, AttendanceStatus status);
  // The two above run on the notifier's own tasks, for a tap or a key nobody waits on.
  void startCycleCell(Student student, int day);
  void startMarkColumnAll(int day, AttendanceStatus status);

 private:
  void _load(const kit::LocalDateTime& anyDay);
  QCoro::Task<> _writeDay(Student student, int day, AttendanceStatus status, QString auditAction);

  kit::ProviderContainer* m_container;
  ClassRoster m_roster;
  kit::TaskScope m_tasks;
};

// The register of the selected attendance class in the effective school, on the roster the daily
// screen uses; made anew (on the current month) when the class, the school or the roster changes.
extern const kit::Provider<AttendanceRegisterNotifier> attendanceRegisterProvider;
