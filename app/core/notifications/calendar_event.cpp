/*
 * Converts calendar entries to and from JSON, and their kinds to labels and stored names. Reading
 * is strict about most fields, where a value of the wrong type drops the whole entry, but lenient
 * about the kind, which falls back to schoolEvent. Writing and reading share one function for the
 * names, so changing a name there makes entries stored under the old one read as schoolEvent.
 */
#include "core/notifications/calendar_event.h"

#include <QMetaType>
#include <QVariantMap>

#include <array>

namespace {

// The lookup by name walks this list, so a kind left out here would be written under its name but
// read back as schoolEvent.
constexpr std::array kCalendarEventTypes{CalendarEventType::holiday,     CalendarEventType::exam,
                                         CalendarEventType::nationalDay, CalendarEventType::birthday,
                                         CalendarEventType::schoolEvent, CalendarEventType::reminder};

bool isCalendarJsonText(const QVariant& v) {
  return v.typeId() == QMetaType::QString;
}

// Absent or a JSON null.
bool isCalendarJsonAbsent(const QVariant& v) {
  // QVariantMap::value gives an invalid variant for a missing key, hence the first test.
  return !v.isValid() || v.typeId() == QMetaType::Nullptr;
}

}  // namespace

QString calendarEventTypeHindiLabel(CalendarEventType type) {
  switch (type) {
    case CalendarEventType::holiday: return QStringLiteral("अवकाश");
    case CalendarEventType::exam: return QStringLiteral("परीक्षा");
    case CalendarEventType::nationalDay: return QStringLiteral("राष्ट्रीय दिवस");
    case CalendarEventType::birthday: return QStringLiteral("जयंती");
    case CalendarEventType::schoolEvent: return QStringLiteral("स्कूल कार्यक्रम");
    case CalendarEventType::reminder: return QStringLiteral("अनुस्मारक");
  }
  // Reached only by a value outside the enum.
  return QStringLiteral("स्कूल कार्यक्रम");
}

QString calendarEventTypeName(CalendarEventType type) {
  switch (type) {
    case CalendarEventType::holiday: return QStringLiteral("holiday");
    case CalendarEventType::exam: return QStringLiteral("exam");
    case CalendarEventType::nationalDay: return QStringLiteral("nationalDay");
    case CalendarEventType::birthday: return QStringLiteral("birthday");
    case CalendarEventType::schoolEvent: return QStringLiteral("schoolEvent");
    case CalendarEventType::reminder: return QStringLiteral("reminder");
  }
  return QStringLiteral("schoolEvent");
}

CalendarEventType calendarEventTypeFromName(const QString& name) {
  for (const CalendarEventType type : kCalendarEventTypes) {
    // The comparison is exact, case included: "Exam" matches nothing and gives schoolEvent.
    if (calendarEventTypeName(type) == name) return type;
  }
  return CalendarEventType::schoolEvent;
}

std::optional<CalendarEvent> CalendarEvent::fromJson(const QVariant& json) {
  if (json.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap map = json.toMap();
  const QVariant id = map.value(QStringLiteral("id"));
  const QVariant title = map.value(QStringLiteral("title"));
  const QVariant date = map.value(QStringLiteral("date"));
  // Only the types are tested here: an empty id or title passes, while a number as the id rejects
  // the entry.
  if (!isCalendarJsonText(id) || !isCalendarJsonText(title) || !isCalendarJsonText(date)) return std::nullopt;
  const std::optional<kit::LocalDateTime> when = kit::LocalDateTime::parseLenient(date.toString());
  if (!when) return std::nullopt;

  // titleHi starts as the title, so an absent one needs no further step. A text replaces it below,
  // even an empty one.
  CalendarEvent event{
      .id = id.toString(), .title = title.toString(), .titleHi = title.toString(), .date = *when};
  const QVariant titleHi = map.value(QStringLiteral("titleHi"));
  if (isCalendarJsonText(titleHi)) {
    event.titleHi = titleHi.toString();
  } else if (!isCalendarJsonAbsent(titleHi)) {
    return std::nullopt;
  }
  const QVariant type = map.value(QStringLiteral("type"));
  // Unlike the fields around it, a type that is no text, such as a number, does not reject the
  // entry; the default schoolEvent stays.
  if (isCalendarJsonText(type)) event.type = calendarEventTypeFromName(type.toString());
  const QVariant description = map.value(QStringLiteral("description"));
  if (isCalendarJsonText(description)) {
    event.description = description.toString();
  } else if (!isCalendarJsonAbsent(description)) {
    return std::nullopt;
  }
  const QVariant reminder = map.value(QStringLiteral("reminderEnabled"));
  // Strictly a JSON boolean: 1 or "true" rejects the entry instead of counting as true.
  if (reminder.typeId() == QMetaType::Bool) {
    event.reminderEnabled = reminder.toBool();
  } else if (!isCalendarJsonAbsent(reminder)) {
    return std::nullopt;
  }
  return event;
}

kit::OrderedMap CalendarEvent::toJson() const {
  // The null written for a missing description is a Nullptr variant, which isCalendarJsonAbsent
  // recognises, so it reads back as no description.
  return kit::OrderedMap{
      {QStringLiteral("id"), id},
      {QStringLiteral("title"), title},
      {QStringLiteral("titleHi"), titleHi},
      {QStringLiteral("date"), date.toIso8601()},
      {QStringLiteral("type"), calendarEventTypeName(type)},
      {QStringLiteral("description"), description ? QVariant(*description) : QVariant::fromValue(nullptr)},
      {QStringLiteral("reminderEnabled"), reminderEnabled},
  };
}
