/*
 * Turns stored numbers into marks, marks into names, and one mark into the next for a register
 * tap, with no state of its own.
 */
#include "core/attendance/attendance_status.h"

std::optional<AttendanceStatus> attendanceStatusFromIndex(qint64 index) {
  // Compared as qint64 before the cast, so a huge number is refused and not narrowed into range.
  // Medical stands for the top of the range: a member added after it is refused until this line
  // changes.
  if (index < 0 || index > static_cast<qint64>(AttendanceStatus::medical)) return std::nullopt;
  return static_cast<AttendanceStatus>(index);
}

const char* attendanceStatusName(AttendanceStatus status) {
  switch (status) {
    case AttendanceStatus::present: return "present";
    case AttendanceStatus::absent: return "absent";
    case AttendanceStatus::late: return "late";
    case AttendanceStatus::leave: return "leave";
    case AttendanceStatus::halfDay: return "halfDay";
    case AttendanceStatus::medical: return "medical";
  }
  return "present";
}

AttendanceStatus nextInRegisterCycle(std::optional<AttendanceStatus> current) {
  if (!current) return AttendanceStatus::present;
  switch (*current) {
    case AttendanceStatus::present: return AttendanceStatus::absent;
    case AttendanceStatus::absent: return AttendanceStatus::leave;
    case AttendanceStatus::leave: return AttendanceStatus::halfDay;
    case AttendanceStatus::halfDay: return AttendanceStatus::medical;
    case AttendanceStatus::medical:
    case AttendanceStatus::late: return AttendanceStatus::present;
  }
  return AttendanceStatus::present;
}
