/*
 * Turns one mark into a JSON object with its keys in a fixed order, for the local day list and the
 * sync queue.
 */
#include "core/attendance/attendance_record.h"

kit::OrderedMap AttendanceRecord::toJson(NoteKey noteKey) const {
  kit::OrderedMap json{{QStringLiteral("studentId"), studentId},
                       {QStringLiteral("studentName"), studentName},
                       {QStringLiteral("className"), className},
                       {QStringLiteral("date"), date.toIso8601()},
                       {QStringLiteral("status"), attendanceStatusIndex(status)},
                       {QStringLiteral("markedAt"), markedAt.toIso8601()}};
  // A missing note is written as an explicit null, so the key is present whether or not there is a
  // text.
  if (noteKey == NoteKey::written)
    json.insert(QStringLiteral("note"), note ? QVariant(*note) : QVariant::fromValue(nullptr));
  return json;
}
