#include "core/notifications/calendar_event.h"

QString calendarEventTypeHindiLabel(CalendarEventType type) {
  switch (type) {
    case CalendarEventType::holiday: return QStringLiteral("अवकाश");
    case CalendarEventType::exam: return QStringLiteral("परीक्षा");
    case CalendarEventType::nationalDay: return QStringLiteral("राष्ट्रीय दिवस");
    case CalendarEventType::birthday: return QStringLiteral("जयंती");
    case CalendarEventType::schoolEvent: return QStringLiteral("स्कूल कार्यक्रम");
    case CalendarEventType::reminder: return QStringLiteral("अनुस्मारक");
  }
  return QStringLiteral("स्कूल कार्यक्रम");
}
