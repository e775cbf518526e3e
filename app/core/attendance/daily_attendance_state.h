#pragma once

#include "core/attendance/attendance_status.h"
#include "kit/date_time.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Today's marks of one class. Only the students in `statusMap` are counted and submitted; it keeps the
// order in which they were entered.
struct DailyAttendanceState {
  using Mark = std::pair<QString, AttendanceStatus>;  // student id and mark

  QString className{};
  kit::LocalDateTime date{};  // when the notifier was made; its calendar day is the day being marked
  QList<Mark> statusMap{};
  bool isSubmitted = false;

  bool operator==(const DailyAttendanceState&) const = default;

  struct Changes {
    std::optional<QList<Mark>> statusMap = std::nullopt;
    std::optional<bool> isSubmitted = std::nullopt;
  };
  // The class and the date always stay.
  DailyAttendanceState copyWith(const Changes& changes) const {
    DailyAttendanceState next = *this;
    if (changes.statusMap) next.statusMap = *changes.statusMap;
    if (changes.isSubmitted) next.isSubmitted = *changes.isSubmitted;
    return next;
  }

  // The student's mark, or none when the map has no entry for them.
  std::optional<AttendanceStatus> statusOf(const QString& studentId) const {
    for (const Mark& mark : statusMap) {
      if (mark.first == studentId) return mark.second;
    }
    return std::nullopt;
  }

  // Marks equal to present (late, leave, half day and medical are not counted).
  int presentCount() const { return count(AttendanceStatus::present); }
  int absentCount() const { return count(AttendanceStatus::absent); }
  int lateCount() const { return count(AttendanceStatus::late); }
  int total() const { return static_cast<int>(statusMap.size()); }
  // Marks other than absent.
  int totalMarked() const { return total() - absentCount(); }

 private:
  int count(AttendanceStatus status) const {
    int n = 0;
    for (const Mark& mark : statusMap) n += mark.second == status ? 1 : 0;
    return n;
  }
};
