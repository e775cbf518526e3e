/*
 * Builds the key texts under which attendance is stored, works out which school a stored key
 * belongs to, and turns day maps into JSON and back. The keys are plain concatenation, so an
 * underscore inside a school id or class name makes them ambiguous. AttendanceSchoolKeys settles
 * this in two steps: its constructor collects the known school ids that extend its own, and its
 * lookups then turn down keys that such a longer id explains. Reading a day map stops at the first
 * bad entry and reports whether it reached the end.
 */
#include "core/attendance/attendance_keys.h"

#include "kit/json.h"

#include <QRegularExpression>

QString AttendanceKeys::schoolOrDefault(const std::optional<QString>& schoolId) {
  return schoolId && !schoolId->isEmpty() ? *schoolId : QString::fromLatin1(kDefaultSchoolId);
}

QString AttendanceKeys::dayText(const kit::LocalDateTime& at) {
  return dayTextOf(at.year(), at.month(), at.day());
}

QString AttendanceKeys::dayTextOf(int year, int month, int day) {
  // The zero padding gives 2025-03-05 for 2025, 3 and 5. With a four-digit year the text has ten
  // characters, the length that kDayTail and recordsDay count on.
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

namespace {

const QString kAttendanceRecordsHead = QStringLiteral("attendance_records_");

bool isAttendanceDayText(const QString& text) {
  static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
  return day.match(text).hasMatch();
}

// The school of a day record list's key: all between the head and "_" + a day at the end.
std::optional<QString> attendanceRecordsSchool(const QString& key) {
  constexpr qsizetype kDayTail = 11;  // "_2025-03-05"
  // The head has 19 characters and the tail 11, so a key needs at least 31, which leaves one or
  // more for the school id. This also keeps the index on the next line in range.
  if (!key.startsWith(kAttendanceRecordsHead) || key.size() <= kAttendanceRecordsHead.size() + kDayTail) return std::nullopt;
  if (key[key.size() - kDayTail] != QLatin1Char('_') || !isAttendanceDayText(key.right(kDayTail - 1))) {
    return std::nullopt;
  }
  // "attendance_records_s1_b_2025-03-05" has 34 characters; 34 - 19 - 11 leaves the four of
  // "s1_b".
  return key.mid(kAttendanceRecordsHead.size(), key.size() - kAttendanceRecordsHead.size() - kDayTail);
}

}  // namespace

AttendanceSchoolKeys::AttendanceSchoolKeys(QString schoolId, const QStringList& keys) : m_schoolId(std::move(schoolId)) {
  const QString longer = m_schoolId + QLatin1Char('_');
  for (const QString& key : keys) {
    const std::optional<QString> school = attendanceRecordsSchool(key);
    // For school "s1" this collects "s1_b" but not "s10", which lacks the underscore. A school has
    // one list per day, hence the duplicate check.
    if (school && school->startsWith(longer) && !m_longer.contains(*school)) m_longer << *school;
  }
}

std::optional<QString> AttendanceSchoolKeys::rest(const QString& key, const QString& head) const {
  const QString own = head + m_schoolId + QLatin1Char('_');
  if (!key.startsWith(own)) return std::nullopt;
  for (const QString& other : m_longer) {
    if (key.startsWith(head + other + QLatin1Char('_'))) return std::nullopt;
  }
  return key.mid(own.size());
}

std::optional<QString> AttendanceSchoolKeys::recordsDay(const QString& key) const {
  // An empty optional equals no string, so keys that are no day record list leave here too, and
  // the last ten characters are known to be a day.
  if (attendanceRecordsSchool(key) != m_schoolId) return std::nullopt;
  return key.right(10);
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
  // Reached only when no entry failed; an empty JSON object therefore counts as complete with no
  // marks.
  read.complete = true;
  return read;
}

QString AttendanceDayMapRead::encode(const QList<DailyAttendanceState::Mark>& marks) {
  kit::OrderedMap map;
  for (const DailyAttendanceState::Mark& mark : marks)
    map.insert(mark.first, attendanceStatusIndex(mark.second));
  return kit::encodeJson(QVariant::fromValue(map));
}
