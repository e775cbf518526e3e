#include "core/notifications/calendar_reminder_service.h"

#include "core/notifications/desktop_notification_client.h"
#include "core/notifications/local_notification_client.h"
#include "kit/date_time.h"

const kit::Provider<LocalNotificationClient> localNotificationClientProvider{
    "localNotificationClientProvider",
    [](kit::Ref&) { return std::make_shared<DesktopNotificationClient>(); }};

const kit::Provider<CalendarReminderService> calendarReminderServiceProvider{
    "calendarReminderServiceProvider", [](kit::Ref& ref) {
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

QString CalendarReminderService::reminderTitle(const CalendarEvent& event) {
  return QStringLiteral("📅 ") + event.titleHi;
}

QString CalendarReminderService::reminderBody(const CalendarEvent& event) {
  return calendarEventTypeHindiLabel(event.type) + QStringLiteral(" — ") + event.title;
}

QCoro::Task<> CalendarReminderService::_init(std::shared_ptr<State> state) {
  if (state->initialized) co_return;
  co_await state->client->initialize();
  state->initialized = true;
}

QCoro::Task<> CalendarReminderService::_notify(std::shared_ptr<State> state, QList<CalendarEvent> events) {
  co_await _init(state);
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  int id = kFirstId;
  for (const CalendarEvent& event : events) {
    if (!event.reminderEnabled) continue;
    // Only the day counts: an entry at 23:00 is announced by a morning start.
    const kit::LocalDateTime& d = event.date;
    if (d.year() != now.year() || d.month() != now.month() || d.day() != now.day()) continue;
    co_await state->client->show(id, reminderTitle(event), reminderBody(event));
    ++id;
  }
}
