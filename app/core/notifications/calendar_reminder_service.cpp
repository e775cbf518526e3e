/*
 * Shows reminders for today's calendar entries and remembers which ones were shown. A call first
 * makes sure the client is initialized, then empties the record if the day has changed, and then
 * filters the list and shows the entries one after another. The client, the record and the next id
 * sit in one State, which awaited and spawned calls hold by shared pointer.
 */
#include "core/notifications/calendar_reminder_service.h"

#include "core/notifications/desktop_notification_client.h"
#include "core/notifications/local_notification_client.h"
#include "kit/date_time.h"

const kit::Provider<LocalNotificationClient> localNotificationClientProvider{
    "localNotificationClientProvider",
    [](kit::Ref&) { return std::make_shared<DesktopNotificationClient>(); }};

const kit::Provider<CalendarReminderService> calendarReminderServiceProvider{
    "calendarReminderServiceProvider", [](kit::Ref& ref) {
      // This is a plain reference, so it is wrapped below in a shared_ptr whose deleter does
      // nothing.
      auto& client = ref.read(localNotificationClientProvider);
      // The client belongs to the container, which outlives the service it also holds.
      return std::make_shared<CalendarReminderService>(
          std::shared_ptr<LocalNotificationClient>(&client, [](LocalNotificationClient*) {}));
    }};

CalendarReminderService::CalendarReminderService(std::shared_ptr<LocalNotificationClient> client)
    : m_state(std::make_shared<State>()) {
  m_state->client = std::move(client);
}

QCoro::Task<> CalendarReminderService::init() {
  return _init(m_state);
}

QCoro::Task<> CalendarReminderService::notifyTodayEvents(QList<CalendarEvent> events) {
  return _notify(m_state, std::move(events));
}

void CalendarReminderService::startNotifyTodayEvents(QList<CalendarEvent> events) {
  // The call keeps the shared state it uses alive, so it needs no check of the service.
  m_tasks.spawn(_notify(m_state, std::move(events)), QStringLiteral("CalendarReminderService"));
}

QString CalendarReminderService::_entryKey(const CalendarEvent& event) {
  // The prefixes keep an id from ever equalling a content key. An id decides alone: two entries
  // with the id "7" count as one, even with different titles.
  if (!event.id.isEmpty()) return QStringLiteral("id:") + event.id;
  return QStringLiteral("entry:") + event.title + QLatin1Char('\n') + event.titleHi + QLatin1Char('\n') +
         event.date.toIso8601() + QLatin1Char('\n') + calendarEventTypeName(event.type);
}

QString CalendarReminderService::reminderTitle(const CalendarEvent& event) {
  return QStringLiteral("📅 ") + event.titleHi;
}

QString CalendarReminderService::reminderBody(const CalendarEvent& event) {
  return calendarEventTypeHindiLabel(event.type) + QStringLiteral(" — ") + event.title;
}

QCoro::Task<> CalendarReminderService::_init(std::shared_ptr<State> state) {
  if (state->initialized) co_return;
  co_await state->client->initialize();
  // Set only after the wait, so an initialization that throws leaves the flag false.
  state->initialized = true;
}

QCoro::Task<> CalendarReminderService::_notify(std::shared_ptr<State> state, QList<CalendarEvent> events) {
  co_await _init(state);
  // Read once, after the initialization, so the whole list is judged against one day even if
  // midnight passes while it is being shown.
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  // shownDay starts as a null date, which equals no real day, so the first call comes through here
  // too. The numbering is not reset.
  if (state->shownDay != now.toQDate()) {
    state->shownDay = now.toQDate();
    state->shown.clear();
  }
  for (const CalendarEvent& event : events) {
    if (!event.reminderEnabled) continue;
    // Only the day counts: an entry at 23:00 is announced by a morning start.
    const kit::LocalDateTime& d = event.date;
    if (d.year() != now.year() || d.month() != now.month() || d.day() != now.day()) continue;
    // Claimed before the desktop is asked, so that a call overlapping this one skips it.
    const QString key = _entryKey(event);
    if (state->shown.contains(key)) continue;
    state->shown.insert(key);
    // Taken before the wait, so overlapping calls get different ids. A failed show uses its id up:
    // if 100 fails, the retry is 101.
    const int id = state->nextId++;
    try {
      co_await state->client->show(id, reminderTitle(event), reminderBody(event));
    } catch (...) {
      // Gives the claim back before the exception ends the loop; the entries after this one were
      // not claimed yet.
      state->shown.remove(key);
      throw;
    }
  }
}
