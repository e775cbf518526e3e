#pragma once

#include "core/notifications/calendar_event.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

class LocalNotificationClient;

// Turns today's entries of the academic calendar into desktop notifications, one per entry of today
// that asks for a reminder. An entry is shown once a day in a run: a later call of the same day, also
// one that overlaps a call still showing, skips the entries already shown (or being shown). The
// notifications of a run are numbered on from 100, so none replaces another.
class CalendarReminderService {
 public:
  static constexpr int kFirstId = 100;

  explicit CalendarReminderService(std::shared_ptr<LocalNotificationClient> client);

  // Connects to the desktop's notifications once per run; a failure propagates and the next call tries
  // again.
  QCoro::Task<> init();
  // Shows today's reminders in list order. Callers do not wait; a failure ends the call, and the entry
  // it failed on may be shown by a later call.
  QCoro::Task<> notifyTodayEvents(QList<CalendarEvent> events);
  // The same, started on the service's own task scope for callers that do not wait.
  void startNotifyTodayEvents(QList<CalendarEvent> events);

  bool isInitialized() const { return m_state->initialized; }

  // The title and body of an entry's reminder.
  static QString reminderTitle(const CalendarEvent& event);
  static QString reminderBody(const CalendarEvent& event);

 private:
  struct State {
    std::shared_ptr<LocalNotificationClient> client;
    bool initialized = false;
    QDate shownDay;       // the day `shown` belongs to
    QSet<QString> shown;  // the entries of that day shown or being shown
    int nextId = kFirstId;
  };
  // What tells one entry from another on a day: its id, else (entries made without one) its content.
  static QString _entryKey(const CalendarEvent& event);
  // The work lives in the shared state, so a call still running keeps what it uses.
  static QCoro::Task<> _init(std::shared_ptr<State> state);
  static QCoro::Task<> _notify(std::shared_ptr<State> state, QList<CalendarEvent> events);

  std::shared_ptr<State> m_state;
  kit::TaskScope m_tasks;  // last: orphans the started calls before the state goes
};

extern const kit::Provider<CalendarReminderService> calendarReminderServiceProvider;
