/*
 * Decides which days of a school year are taught and converts the year and its exam windows to and
 * from JSON values. workingDays walks the calendar and asks isWorkingDay about each day, which in
 * turn consults the holidays and the exam windows. Reading is all or nothing: one unreadable
 * member or list item makes fromJson return none, so a caller never gets a partly filled year.
 */
#include "features/academic_planning/domain/academic_year.h"

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

namespace {

// The kind is checked first because QVariant would otherwise turn a number into text and hand that
// to the date parser.
std::optional<kit::LocalDateTime> yearDate(const QVariant& value) {
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  return kit::LocalDateTime::parseLenient(value.toString());
}

// A list member that may be left out (or null): an empty list then; none when it is not a list.
std::optional<QVariantList> yearList(const QVariantMap& map, const QString& key) {
  const QVariant value = map.value(key);
  // A missing key gives an invalid variant and counts as an empty list; a text or a number in its
  // place is refused below, which makes the whole year unreadable.
  if (!value.isValid() || value.isNull()) return QVariantList{};
  if (value.typeId() != QMetaType::QVariantList) return std::nullopt;
  return value.toList();
}

}  // namespace

bool ExamPeriod::contains(const kit::LocalDateTime& moment) const {
  return moment >= start && moment <= end;
}

kit::OrderedMap ExamPeriod::toJson() const {
  return kit::OrderedMap{{QStringLiteral("name"), name},
                         {QStringLiteral("start"), start.toIso8601()},
                         {QStringLiteral("end"), end.toIso8601()}};
}

std::optional<ExamPeriod> ExamPeriod::fromJson(const QVariant& value) {
  if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap map = value.toMap();
  const QVariant name = map.value(QStringLiteral("name"));
  const std::optional<kit::LocalDateTime> start = yearDate(map.value(QStringLiteral("start")));
  const std::optional<kit::LocalDateTime> end = yearDate(map.value(QStringLiteral("end")));
  if (name.typeId() != QMetaType::QString || !start || !end) return std::nullopt;
  return ExamPeriod{.name = name.toString(), .start = *start, .end = *end};
}

bool AcademicYear::_sameDay(const kit::LocalDateTime& a, const kit::LocalDateTime& b) {
  return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

// Weekday 7 is Sunday. Holidays are matched by calendar day, whatever their time, while exam
// windows compare instants, so the time of `day` matters there; workingDays passes days that carry
// the time of `start`.
bool AcademicYear::isWorkingDay(const kit::LocalDateTime& day) const {
  if (day.weekday() == 7) return false;
  for (const kit::LocalDateTime& holiday : holidays) {
    if (_sameDay(holiday, day)) return false;
  }
  for (const ExamPeriod& exam : examPeriods) {
    if (exam.contains(day)) return false;
  }
  return true;
}

AcademicYear AcademicYear::withHoliday(const kit::LocalDateTime& day) const {
  AcademicYear changed = *this;
  // Works on a copy, so the year in force changes only when the result is saved. Appending and
  // then sorting puts a holiday entered late in its place by date.
  changed.holidays.append(day);
  std::stable_sort(changed.holidays.begin(), changed.holidays.end());
  return changed;
}

int AcademicYear::workingDays() const {
  int count = 0;
  // A year from a Monday to the Sunday after it counts 6, or 5 with a holiday on the Wednesday. A
  // holiday listed twice or falling on a Sunday takes nothing more away, and an end before the
  // start gives 0.
  for (kit::LocalDateTime day = start; day <= end; day = day.addDays(1)) {
    if (isWorkingDay(day)) ++count;
  }
  return count;
}

kit::OrderedMap AcademicYear::toJson() const {
  QVariantList holidayTexts;
  for (const kit::LocalDateTime& day : holidays) holidayTexts << day.toIso8601();
  QVariantList exams;
  for (const ExamPeriod& exam : examPeriods) exams << QVariant::fromValue(exam.toJson());
  return kit::OrderedMap{{QStringLiteral("start"), start.toIso8601()},
                         {QStringLiteral("end"), end.toIso8601()},
                         {QStringLiteral("holidays"), holidayTexts},
                         {QStringLiteral("examPeriods"), exams}};
}

std::optional<AcademicYear> AcademicYear::fromJson(const QVariant& value) {
  if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap map = value.toMap();
  const std::optional<kit::LocalDateTime> start = yearDate(map.value(QStringLiteral("start")));
  const std::optional<kit::LocalDateTime> end = yearDate(map.value(QStringLiteral("end")));
  const std::optional<QVariantList> holidayList = yearList(map, QStringLiteral("holidays"));
  const std::optional<QVariantList> examList = yearList(map, QStringLiteral("examPeriods"));
  // All four members are read before this single test; the lists are set here when absent from the
  // JSON, so only a wrong kind fails them.
  if (!start || !end || !holidayList || !examList) return std::nullopt;
  AcademicYear year{.start = *start, .end = *end};
  for (const QVariant& item : *holidayList) {
    const std::optional<kit::LocalDateTime> day = yearDate(item);
    if (!day) return std::nullopt;
    year.holidays << *day;
  }
  for (const QVariant& item : *examList) {
    std::optional<ExamPeriod> exam = ExamPeriod::fromJson(item);
    if (!exam) return std::nullopt;
    year.examPeriods << std::move(*exam);
  }
  return year;
}
