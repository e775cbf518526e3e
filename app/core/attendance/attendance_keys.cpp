#include "core/attendance/attendance_keys.h"

#include "kit/json.h"

QString AttendanceKeys::schoolOrDefault(const std::optional<QString>& schoolId) {
  return schoolId && !schoolId->isEmpty() ? *schoolId : QString::fromLatin1(kDefaultSchoolId);
}

QString AttendanceKeys::dayText(const kit::LocalDateTime& at) {
  return dayTextOf(at.year(), at.month(), at.day());
}

QString AttendanceKeys::dayTextOf(int year, int month, int day) {
  return QString::number(year) + QLatin1Char('-') +
         QString::number(month).rightJustified(2, QLatin1Char('0')) + QLatin1Char('-') +
         QString::number(day).rightJustified(2, QLatin1Char('0'));
}

QString AttendanceKeys::dayMapKey(const QString& schoolId, const QString& className, const QString& day) {
  return QStringLiteral("attendance_") + schoolId + QLatin1Char('_') + className + QLatin1Char('_') + day;
}

QString AttendanceKeys::recordsKey(const QString& schoolId, const QString& day) {
  return QStringLiteral("attendance_records_") + schoolId + QLatin1Char('_') + day;
}

QString AttendanceKeys::rosterKey(const QString& schoolId, const QString& className) {
  return QStringLiteral("students_") + schoolId + QLatin1Char('_') + className;
}

AttendanceDayMapRead AttendanceDayMapRead::of(const QVariant& stored) {
  AttendanceDayMapRead read;
  if (stored.typeId() != QMetaType::QString) return read;
  const std::optional<QVariant> decoded = kit::decodeJson(stored.toString(), kit::JsonObjects::Ordered);
  if (!decoded || decoded->metaType() != QMetaType::fromType<kit::OrderedMap>()) return read;
  for (const kit::OrderedMap::Entry& entry : decoded->value<kit::OrderedMap>()) {
    // Whole numbers decode as qint64 (or quint64 past its range); 1.0 and true are no index.
    if (entry.second.typeId() != QMetaType::LongLong) return read;
    const std::optional<AttendanceStatus> status = attendanceStatusFromIndex(entry.second.toLongLong());
    if (!status) return read;
    read.marks.append({entry.first, *status});
  }
  read.complete = true;
  return read;
}

QString AttendanceDayMapRead::encode(const QList<DailyAttendanceState::Mark>& marks) {
  kit::OrderedMap map;
  for (const DailyAttendanceState::Mark& mark : marks)
    map.insert(mark.first, attendanceStatusIndex(mark.second));
  return kit::encodeJson(QVariant::fromValue(map));
}
