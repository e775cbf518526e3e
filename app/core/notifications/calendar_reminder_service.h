#pragma once

#include "core/notifications/calendar_event.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QList>

#include <memory>

class LocalNotificationClient;

// Turns today's entries of the academic calendar into desktop notifications, one per entry of today
// that asks for a reminder. It keeps no record of what it has shown: every call numbers its
// notifications from 100 again, so a second call on the same day replaces the first one's.
class CalendarReminderService {
 public:
  static constexpr int kFirstId = 100;

  explicit CalendarReminderService(std::shared_ptr<LocalNotificationClient> client);

  // Connects to the desktop's notifications once per run; a failure propagates and the next call tries
  // again.
  QCoro::Task<> init();
  // Shows today's reminders in list order. Callers do not wait; a failure ends the call.
  QCoro::Task<> notifyTodayEvents(QList<CalendarEvent> events);

  bool isInitialized() const { return m_state->initialized; }

  // The title and body of an entry's reminder.
  static QString reminderTitle(const CalendarEvent& event);
  static QString reminderBody(const CalendarEvent& event);

 private:
  struct State {
    std::shared_ptr<LocalNotificationClient> client;
    bool initialized = false;
  };
  // The work lives in the shared state, so a call still running keeps what it uses.
  static QCoro::Task<> _init(std::shared_ptr<State> state);
  static QCoro::Task<> _notify(std::shared_ptr<State> state, QList<CalendarEvent> events);

  std::shared_ptr<State> m_state;
};

extern const kit::Provider<CalendarReminderService> calendarReminderServiceProvider;
