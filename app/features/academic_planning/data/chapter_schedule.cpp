/*
 * Converts a planned chapter to its stored JSON object and back. Writing emits every field;
 * reading is all or nothing, so one missing text or one value of the wrong kind rejects the entire
 * entry and the caller gets none. Small helpers keep the checks on text, dates and absence in one
 * place.
 */
#include "features/academic_planning/data/chapter_schedule.h"

#include "kit/whole_number.h"

#include <QVariantMap>

namespace {

std::optional<QString> scheduleText(const QVariantMap& map, const char* key) {
  // A missing key yields an invalid variant, whose type is not QString, so missing and wrong kind
  // end the same way; an empty text is accepted.
  const QVariant value = map.value(QString::fromLatin1(key));
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString();
}

std::optional<kit::LocalDateTime> scheduleDate(const QString& text) {
  return kit::LocalDateTime::parseLenient(text);
}

// A key left out gives an invalid variant, a stored null a valid one that is null; both mean
// absent.
bool scheduleIsAbsent(const QVariant& value) {
  return !value.isValid() || value.isNull();
}

}  // namespace

kit::OrderedMap ChapterSchedule::toJson() const {
  // An open chapter still writes its completedAt key, with null, which scheduleIsAbsent takes as
  // none on the way back.
  return kit::OrderedMap{
      {QStringLiteral("chapterPath"), chapterPath},
      {QStringLiteral("className"), className},
      {QStringLiteral("subject"), subject},
      {QStringLiteral("chapterName"), chapterName},
      {QStringLiteral("scheduledDate"), scheduledDate.toIso8601()},
      {QStringLiteral("periodsAllocated"), periodsAllocated},
      {QStringLiteral("isCompleted"), isCompleted},
      {QStringLiteral("completedAt"),
       completedAt ? QVariant(completedAt->toIso8601()) : QVariant::fromValue(nullptr)},
  };
}

std::optional<ChapterSchedule> ChapterSchedule::fromJson(const QVariant& value) {
  if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap map = value.toMap();
  ChapterSchedule entry;
  const std::optional<QString> path = scheduleText(map, "chapterPath");
  const std::optional<QString> className = scheduleText(map, "className");
  const std::optional<QString> subject = scheduleText(map, "subject");
  const std::optional<QString> chapterName = scheduleText(map, "chapterName");
  const std::optional<QString> scheduled = scheduleText(map, "scheduledDate");
  if (!path || !className || !subject || !chapterName || !scheduled) return std::nullopt;
  const std::optional<kit::LocalDateTime> scheduledDate = scheduleDate(*scheduled);
  if (!scheduledDate) return std::nullopt;
  entry.chapterPath = *path;
  entry.className = *className;
  entry.subject = *subject;
  entry.chapterName = *chapterName;
  entry.scheduledDate = *scheduledDate;

  const QVariant periods = map.value(QStringLiteral("periodsAllocated"));
  // Only a missing key keeps the field's default of 2; a value that is there must be a whole
  // number.
  if (periods.isValid()) {
    const std::optional<qint64> whole = kit::wholeNumber(periods);
    if (!whole) return std::nullopt;
    entry.periodsAllocated = *whole;
  }
  const QVariant completed = map.value(QStringLiteral("isCompleted"));
  if (completed.isValid()) {
    if (completed.typeId() != QMetaType::Bool) return std::nullopt;
    entry.isCompleted = completed.toBool();
  }
  const QVariant completedAt = map.value(QStringLiteral("completedAt"));
  if (!scheduleIsAbsent(completedAt)) {
    if (completedAt.typeId() != QMetaType::QString) return std::nullopt;
    entry.completedAt = scheduleDate(completedAt.toString());
    // Text that does not parse as a date rejects the entry rather than passing as a chapter
    // without a completion time.
    if (!entry.completedAt) return std::nullopt;
  }
  return entry;
}
