#pragma once

#include "core/attendance/attendance_status.h"
#include "kit/date_time.h"
#include "kit/json.h"

#include <QString>

#include <optional>

// One student's mark of one day, written only as JSON (nothing reads it back into a record): readers
// match records by "studentId" and count them by "status".
struct AttendanceRecord {
  QString studentId;
  QString studentName;  // the name at the time of marking
  QString className;
  kit::LocalDateTime date;  // the day the mark belongs to
  AttendanceStatus status = AttendanceStatus::present;
  kit::LocalDateTime markedAt;
  std::optional<QString> note;

  // The daily submit writes every key ("note" null without one); the register leaves "note" out.
  enum class NoteKey { written, omitted };

  // "studentId", "studentName", "className", "date", "status" (the index), "markedAt", then "note";
  // times as local ISO-8601 texts without a zone.
  kit::OrderedMap toJson(NoteKey noteKey = NoteKey::written) const;
};
