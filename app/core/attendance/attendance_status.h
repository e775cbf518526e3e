#pragma once

#include <QtGlobal>

#include <optional>

// A student's mark of one day. Stored everywhere by its index, so the order is fixed.
enum class AttendanceStatus { present, absent, late, leave, halfDay, medical };

// The index a mark is stored as (0-5).
inline int attendanceStatusIndex(AttendanceStatus status) {
  return static_cast<int>(status);
}

// The mark stored as `index`; none for anything but 0 to 5.
std::optional<AttendanceStatus> attendanceStatusFromIndex(qint64 index);

// The member's own name ("halfDay"), as audit records name it.
const char* attendanceStatusName(AttendanceStatus status);

// The next mark of a tap on a register cell: unmarked, present, absent, leave, half day, medical and
// round again. Late is not in the cycle (only the daily screen sets it), so it, too, gives present.
AttendanceStatus nextInRegisterCycle(std::optional<AttendanceStatus> current);
