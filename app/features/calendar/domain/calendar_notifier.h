#pragma once

#include "core/notifications/calendar_event.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

struct AuthSessionState;

// The school calendar of this PC: its events sorted by date, kept as JSON text under "calendar_events"
// in the "settings" box. The first start stores the seven built-in events of that year.
//
// A stored calendar is never lost: an element that cannot be read is skipped and the others load; only
// a value that is not a JSON list at all, or a non-empty list without one readable element, gives way
// to the built-in events. Whenever anything is skipped or replaced, the stored value is first copied to
// "calendar_events_backup".
class CalendarNotifier : public kit::Notifier<QList<CalendarEvent>> {
 public:
  static constexpr const char* kKey = "calendar_events";
  static constexpr const char* kBackupKey = "calendar_events_backup";
  static constexpr int kUpcomingDays = 14;

  using SessionSource = std::function<AuthSessionState()>;
  // Hands a loaded list on to today's reminders; nobody waits for it.
  using ReminderSink = std::function<void(QList<CalendarEvent>)>;

  // Loads at once; every load hands the list to `reminders`.
  CalendarNotifier(SessionSource session, ReminderSink reminders);

  // Adds an event (a new random id, no description, reminder on), keeps the list sorted by date and
  // stores it. Only staff may add: anyone else gets a StateError and nothing changes. A failing write
  // fails the task with the box's error; the event then stays in the list of this run.
  QCoro::Task<> addEvent(kit::LocalDateTime date, QString title, QString titleHi, CalendarEventType type);

  // The events from now to 14 days on, both ends included, in list order.
  QList<CalendarEvent> upcoming() const;
  // The events in the year and month of `date`, in list order.
  QList<CalendarEvent> eventsForMonth(const kit::LocalDateTime& date) const;

  // The seven built-in events of `year`, in their fixed order.
  static QList<CalendarEvent> builtInEvents(int year);

 private:
  void _load();
  // Throws kit::StoreError when the box does not take the list.
  void _save();

  SessionSource m_session;
  ReminderSink m_reminders;
};

extern const kit::Provider<CalendarNotifier> calendarProvider;
