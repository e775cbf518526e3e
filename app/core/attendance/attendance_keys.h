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

// One school's keys among the "settings" box's, matched exactly. School ids and class names are joined by
// "_", so "attendance_s1_b_Class_8_2025-03-05" reads as school "s1" (class "b_Class_8") or as "s1_b"; it
// belongs to the longest school id known on this computer that explains it. A school is known exactly
// from its day record lists ("attendance_records_{id}_{day}", the day always last), and the school asked
// about is always known.
class AttendanceSchoolKeys {
 public:
  AttendanceSchoolKeys(QString schoolId, const QStringList& keys);

  // What follows "<head><schoolId>_" in `key` when it is this school's key of that family ("attendance_",
  // "students_"); nothing otherwise.
  std::optional<QString> rest(const QString& key, const QString& head) const;
  // The day of this school's day record list `key`; nothing for any other key.
  std::optional<QString> recordsDay(const QString& key) const;

 private:
  QString m_schoolId;
  QStringList m_longer;  // known schools whose ids begin with this one's and "_"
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
