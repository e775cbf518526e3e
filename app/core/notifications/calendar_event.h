#pragma once

#include "kit/date_time.h"
#include "kit/json.h"

#include <QString>
#include <QVariant>

#include <optional>

// The kinds of entry of the academic calendar, in their stored order.
enum class CalendarEventType { holiday, exam, nationalDay, birthday, schoolEvent, reminder };

// The Hindi label of a kind ("परीक्षा" for an exam), shown by the calendar and in its reminders.
QString calendarEventTypeHindiLabel(CalendarEventType type);
// The member's name as stored ("nationalDay").
QString calendarEventTypeName(CalendarEventType type);
// The kind a stored name stands for; anything that names no kind reads as schoolEvent.
CalendarEventType calendarEventTypeFromName(const QString& name);

// One entry of the academic calendar. Its JSON object has the fields in this order as its keys.
struct CalendarEvent {
  QString id;
  QString title;    // English
  QString titleHi;  // Hindi; equals the title when none was given
  kit::LocalDateTime date;
  CalendarEventType type = CalendarEventType::schoolEvent;
  std::optional<QString> description{};
  bool reminderEnabled = true;

  // The entry of a decoded JSON object, or none when it is not an object or its id, title or date is
  // missing, of another type, or (the date) not an ISO-8601 time. A missing titleHi is the title, a
  // missing reminderEnabled is true, a type that names no kind is schoolEvent.
  static std::optional<CalendarEvent> fromJson(const QVariant& json);
  // Every member written, the description as null when there is none.
  kit::OrderedMap toJson() const;

  bool operator==(const CalendarEvent&) const = default;
};
