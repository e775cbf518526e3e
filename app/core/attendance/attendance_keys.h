#pragma once

#include "core/attendance/daily_attendance_state.h"
#include "kit/date_time.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The stored forms of attendance in the "settings" box, read by the register, face attendance,
// assessment, analytics, the parent view and the sync run: the key texts and the day map's JSON.
struct AttendanceKeys {
  static constexpr const char* kDefaultSchoolId = "school_001";

  // The school the keys are written under: the effective school, "school_001" when there is none.
  static QString schoolOrDefault(const std::optional<QString>& schoolId);

  // The local day of `at` as year-MM-dd (2025-03-05); the year as a plain number.
  static QString dayText(const kit::LocalDateTime& at);
  static QString dayTextOf(int year, int month, int day);

  // attendance_{schoolId}_{className}_{day}: the day map, student id to status index.
  static QString dayMapKey(const QString& schoolId, const QString& className, const QString& day);
  // attendance_records_{schoolId}_{day}: every class's AttendanceRecord objects of that day.
  static QString recordsKey(const QString& schoolId, const QString& day);
  // students_{schoolId}_{className}: the last non-empty cloud roster, as Student objects.
  static QString rosterKey(const QString& schoolId, const QString& className);
};

// A day map as read: its entries in stored order up to the first that does not read, and whether every
// entry read (a text of JSON object whose values are all integers 0-5).
struct AttendanceDayMapRead {
  QList<DailyAttendanceState::Mark> marks;
  bool complete = false;

  // `stored` is the box's value (absent: an invalid QVariant).
  static AttendanceDayMapRead of(const QVariant& stored);
  // The compact JSON text of the marks in their order: {"s01":0,"s02":1}.
  static QString encode(const QList<DailyAttendanceState::Mark>& marks);
};
