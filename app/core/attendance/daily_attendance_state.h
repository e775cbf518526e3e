#pragma once

#include "core/attendance/attendance_status.h"
#include "kit/date_time.h"

#include <QList>
#include <QString>

#include <utility>

// Today's marks of one class. Only the students in `statusMap` are counted; it keeps the order in
// which they were marked.
struct DailyAttendanceState {
  using Mark = std::pair<QString, AttendanceStatus>;  // student id and mark

  QString className{};
  kit::LocalDateTime date{};  // its calendar day is the day being marked
  QList<Mark> statusMap{};
  bool isSubmitted = false;

  // Marks equal to present (late, leave, half day and medical are not counted).
  int presentCount() const { return count(AttendanceStatus::present); }
  int absentCount() const { return count(AttendanceStatus::absent); }
  // Marks other than absent.
  int totalMarked() const { return static_cast<int>(statusMap.size()) - absentCount(); }

 private:
  int count(AttendanceStatus status) const {
    int n = 0;
    for (const Mark& mark : statusMap) n += mark.second == status ? 1 : 0;
    return n;
  }
};
