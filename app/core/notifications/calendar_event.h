#pragma once

#include "kit/date_time.h"

#include <QString>

// The kinds of entry of the academic calendar, in their stored order.
enum class CalendarEventType { holiday, exam, nationalDay, birthday, schoolEvent, reminder };

// The Hindi label of a kind ("परीक्षा" for an exam), shown by the calendar and in its reminders.
QString calendarEventTypeHindiLabel(CalendarEventType type);

// One entry of the academic calendar: the fields its reminders read. The calendar itself adds what it
// keeps beside them.
struct CalendarEvent {
  QString title;    // English
  QString titleHi;  // Hindi; equals the title when none was given
  kit::LocalDateTime date;
  CalendarEventType type = CalendarEventType::schoolEvent;
  bool reminderEnabled = true;
};
