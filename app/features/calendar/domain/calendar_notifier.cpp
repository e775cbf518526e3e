/*
 * Keeps the calendar's events as the notifier's state and stores them as one JSON string in the
 * settings box. The constructor loads them, falling back to a built-in set when nothing usable is
 * stored, and passes the result to the reminder sink. addEvent checks the session, publishes a new
 * sorted list and then saves it whole. The queries filter the current state and change nothing.
 */
#include "features/calendar/domain/calendar_notifier.h"

#include "core/admin/domain/state_error.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/auth/session/staff_session.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/notifications/calendar_reminder_service.h"
#include "kit/box_store.h"
#include "kit/json.h"

#include <QMetaType>
#include <QUuid>
#include <QVariantList>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <utility>

namespace {

const QString kCalendarTag = QStringLiteral("CalendarNotifier");

kit::Box& calendarBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

// Stable, so events with the same date keep their order and a newly added one comes after those
// already there.
void sortCalendarByDate(QList<CalendarEvent>& events) {
  std::stable_sort(events.begin(), events.end(),
                   [](const CalendarEvent& a, const CalendarEvent& b) { return a.date < b.date; });
}

// What a stored value holds: the readable events, and whether anything was skipped or the whole
// value is unusable (then the built-ins stand in).
struct StoredCalendar {
  QList<CalendarEvent> events;
  bool skipped = false;
  bool unusable = false;
};

// Sorts a stored value into three outcomes. A value that is not a string or not a JSON list is
// unusable; a list with some bad entries yields the good ones and sets skipped; a list with
// nothing but bad entries sets both flags.
StoredCalendar readStoredCalendar(const QVariant& stored) {
  StoredCalendar out;
  if (stored.typeId() != QMetaType::QString) {
    out.unusable = true;
    return out;
  }
  const std::optional<QVariant> decoded = kit::decodeJson(stored.toString());
  if (!decoded || decoded->typeId() != QMetaType::QVariantList) {
    out.unusable = true;
    return out;
  }
  const QVariantList elements = decoded->toList();
  for (const QVariant& element : elements) {
    if (std::optional<CalendarEvent> event = CalendarEvent::fromJson(element)) {
      out.events << *std::move(event);
    } else {
      out.skipped = true;
    }
  }
  // An empty list is a valid calendar without events, so it does not bring the built-ins back.
  out.unusable = !elements.isEmpty() && out.events.isEmpty();
  return out;
}

CalendarEvent calendarBuiltIn(const char* id, const char* title, const char* titleHi, int year, int month,
                              int day, CalendarEventType type) {
  return CalendarEvent{.id = QString::fromUtf8(id),
                       .title = QString::fromUtf8(title),
                       .titleHi = QString::fromUtf8(titleHi),
                       .date = kit::LocalDateTime(year, month, day),
                       .type = type};
}

}  // namespace

CalendarNotifier::CalendarNotifier(SessionSource session, ReminderSink reminders)
    : m_session(std::move(session)), m_reminders(std::move(reminders)) {
  _load();
}

// The year is the one part that varies: builtInEvents(2025) puts "nd1" on 26 January 2025. The ids
// are fixed, so they are the same for every year.
QList<CalendarEvent> CalendarNotifier::builtInEvents(int year) {
  using T = CalendarEventType;
  return {
      calendarBuiltIn("nd1", "Republic Day", "गणतंत्र दिवस", year, 1, 26, T::nationalDay),
      calendarBuiltIn("nd2", "Independence Day", "स्वतंत्रता दिवस", year, 8, 15, T::nationalDay),
      calendarBuiltIn("nd3", "Gandhi Jayanti", "गांधी जयंती", year, 10, 2, T::birthday),
      calendarBuiltIn("nd4", "Ambedkar Jayanti", "अम्बेडकर जयंती", year, 4, 14, T::birthday),
      calendarBuiltIn("h1", "Diwali Holiday", "दीवाली अवकाश", year, 10, 20, T::holiday),
      calendarBuiltIn("e1", "Half Yearly Exam", "अर्धवार्षिक परीक्षा", year, 9, 15, T::exam),
      calendarBuiltIn("s1", "Annual Day", "वार्षिक दिवस", year, 12, 10, T::schoolEvent),
  };
}

// Failures of the store are logged and not passed on, so constructing the notifier still leaves it
// with events to show.
void CalendarNotifier::_load() {
  kit::Box* box = nullptr;
  QVariant stored;
  try {
    box = &calendarBox();
    stored = box->get(QString::fromLatin1(kKey));
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Calendar not read: ") + QString::fromUtf8(e.what()), kCalendarTag);
  }

  const bool present = stored.isValid();
  StoredCalendar read;
  if (present) read = readStoredCalendar(stored);
  // The box is null when it could not be opened. The built-ins then live in memory and no write is
  // tried.
  const bool useBuiltIns = !box || !present || read.unusable;

  // The stored value is copied aside before anything replaces or drops part of it; without that copy
  // nothing is written over it.
  bool backedUp = !present || (!read.skipped && !read.unusable);
  // Reached with a backup still to make when entries were skipped or the whole value was unusable.
  // The original value is copied as it is, not the part that could be read.
  if (box && !backedUp) {
    try {
      box->put(QString::fromLatin1(kBackupKey), stored);
      backedUp = true;
      AppLogger::warning(
          QStringLiteral("Unreadable calendar entries kept in ") + QString::fromLatin1(kBackupKey),
          kCalendarTag);
    } catch (const std::exception& e) {
      AppLogger::warning(QStringLiteral("Calendar backup not written: ") + QString::fromUtf8(e.what()),
                         kCalendarTag);
    }
  }

  if (useBuiltIns) {
    setState(builtInEvents(kit::LocalDateTime::now().year()));
    // Storing the built-ins replaces the value under the main key, so it waits for the backup.
    if (box && backedUp) {
      try {
        _save();
      } catch (const std::exception& e) {
        AppLogger::warning(QStringLiteral("Built-in calendar not stored: ") + QString::fromUtf8(e.what()),
                           kCalendarTag);
      }
    }
  } else {
    // This branch writes nothing back, so loading a readable calendar leaves the stored value as
    // it was.
    sortCalendarByDate(read.events);
    setState(std::move(read.events));
  }
  // The sink is optional; an empty function is skipped.
  if (m_reminders) m_reminders(state());
}

// Rewrites the full list from the state, so setState has to come first. Errors of the store pass
// through: _load catches them, while addEvent lets them reach whoever awaits it.
void CalendarNotifier::_save() {
  QVariantList list;
  for (const CalendarEvent& event : state()) list << QVariant::fromValue(event.toJson());
  calendarBox().put(QString::fromLatin1(kKey), kit::encodeJson(list));
}

QCoro::Task<> CalendarNotifier::addEvent(kit::LocalDateTime date, QString title, QString titleHi,
                                         CalendarEventType type) {
  // Checked before anything changes, so a refused call leaves the state and the store untouched.
  if (!isStaffSession(m_session())) {
    throw StateError(::tr("Only staff can add calendar events.", "कैलेंडर में कार्यक्रम केवल स्टाफ़ जोड़ सकता है।"));
  }
  // Works on a copy, so the published state goes from one sorted list to the next and never shows
  // the event out of place.
  QList<CalendarEvent> next = state();
  next << CalendarEvent{.id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                        .title = std::move(title),
                        .titleHi = std::move(titleHi),
                        .date = date,
                        .type = type};
  sortCalendarByDate(next);
  setState(std::move(next));
  _save();
  co_return;
}

// Events from this moment to kUpcomingDays times 24 hours ahead, both ends included, in the order
// of the state.
QList<CalendarEvent> CalendarNotifier::upcoming() const {
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  const kit::LocalDateTime end = now + std::chrono::hours(24 * kUpcomingDays);
  QList<CalendarEvent> out;
  for (const CalendarEvent& event : state()) {
    if (!(event.date < now) && !(event.date > end)) out << event;
  }
  return out;
}

QList<CalendarEvent> CalendarNotifier::eventsForMonth(const kit::LocalDateTime& date) const {
  QList<CalendarEvent> out;
  for (const CalendarEvent& event : state()) {
    // The year must match as well, so January 2025 does not bring up events of January 2026. The
    // day and time of the given date play no part.
    if (event.date.year() == date.year() && event.date.month() == date.month()) out << event;
  }
  return out;
}

const kit::Provider<CalendarNotifier> calendarProvider{
    QStringLiteral("calendarProvider"), [](kit::Ref& ref) {
      kit::ProviderContainer& container = ref.container();
      CalendarReminderService& reminders = ref.read(calendarReminderServiceProvider);
      // The session is read through the container at each call, so addEvent judges the user signed
      // in at that time and not the one present when the notifier was made. Both callbacks hold
      // references, so the container and the reminder service must outlive the notifier.
      return std::make_shared<CalendarNotifier>(
          [&container] { return container.read(authSessionProvider).state(); },
          [&reminders](QList<CalendarEvent> events) { reminders.startNotifyTodayEvents(std::move(events)); });
    }};
