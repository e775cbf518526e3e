/*
 * Converts one presence mark to and from its stored map, and derives its document id from the
 * staff id and the calendar day, so that marking the same person again on that day addresses the
 * same document.
 */
#include "core/people/staff_attendance.h"

#include "core/cloud/document_reader.h"

cloud::Map StaffAttendance::toFirestore() const {
  return cloud::Map{{"staffId", staffId},
                    {"staffName", staffName},
                    {"date", cloud::Timestamp::fromMicros(date.toUtcMicros())},
                    {"present", present},
                    {"note", nullableText(note)}};
}

QString StaffAttendance::documentId() const {
  return QStringLiteral("%1_%2-%3-%4").arg(staffId).arg(date.year()).arg(date.month()).arg(date.day());
}

StaffAttendance StaffAttendance::fromFirestore(const cloud::Map& data) {
  const DocumentReader read(data);
  StaffAttendance a;
  a.staffId = read.text(QStringLiteral("staffId"), QString());
  a.staffName = read.text(QStringLiteral("staffName"), QString());
  const std::optional<cloud::Timestamp> at = read.timestamp(QStringLiteral("date"));
  // A mark is stored as an instant, not as a day; it becomes a calendar day again in the reader's
  // local time.
  a.date = at ? kit::LocalDateTime::fromMicrosSinceEpoch(at->micros) : kit::LocalDateTime::now();
  a.present = read.boolean(QStringLiteral("present")).value_or(true);
  a.note = read.text(QStringLiteral("note"));
  return a;
}
