/*
 * Keeps one class's week in memory and in the settings box, and wires it to the providers. A new
 * notifier reads the box at once and falls back to the built-in week, so its state is filled from
 * the start. applyToDays checks the session and the day numbers, replaces those days in a copy of
 * the current week and passes it to the save, which writes the box before it publishes the state.
 * The providers pick the school and class, and today's periods and the running period are derived
 * from the live week.
 */
#include "features/timetable/data/timetable_notifier.h"

#include "core/admin/domain/state_error.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/auth/session/staff_session.h"
#include "core/l10n/app_locale.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/content/presentation/providers/teaching_selection_providers.h"
#include "kit/box_store.h"
#include "kit/date_time.h"
#include "kit/json.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <utility>

namespace {

const QString kTimetableFallbackSchool = QStringLiteral("school_001");
const QString kTimetableFallbackClass = QStringLiteral("Class_8");

kit::Box& timetableSettingsBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

}  // namespace

// The base is initialised before the members, so the loader still sees both strings before they
// are moved from. It is static and takes them as arguments because no member exists yet at that
// point.
TimetableNotifier::TimetableNotifier(QString schoolId, QString className, SessionSource session)
    : kit::Notifier<WeeklyTimetable>(_loadOrDefaultTimetable(schoolId, className)),
      m_schoolId(std::move(schoolId)),
      m_className(std::move(className)),
      m_session(std::move(session)) {}

// Loading and saving must share this key: "school_001" and "Class_8" give
// "timetable_school_001_Class_8". A changed format would leave weeks already stored under the old
// key unfound.
QString TimetableNotifier::storageKey(const QString& schoolId, const QString& className) {
  return QStringLiteral("timetable_") + schoolId + QLatin1Char('_') + className;
}

// The decoder answers none for a bad value, while the catch covers a box that throws. Nothing is
// written here, so merely opening a class stores no built-in week.
WeeklyTimetable TimetableNotifier::_loadOrDefaultTimetable(const QString& schoolId,
                                                           const QString& className) {
  try {
    const QVariant stored = timetableSettingsBox().get(storageKey(schoolId, className));
    // An unreadable week stands aside for the built-in one; the stored text waits for the next save.
    return _decodeStoredTimetable(stored).value_or(_defaultTimetable(className));
  } catch (const std::exception&) {
    return _defaultTimetable(className);
  }
}

std::optional<WeeklyTimetable> TimetableNotifier::_decodeStoredTimetable(const QVariant& stored) {
  // The type is checked first because toString() would also turn a stored number or flag into text
  // and pass that on to the parser.
  if (!stored.isValid() || stored.typeId() != QMetaType::QString) return std::nullopt;
  try {
    const std::optional<kit::OrderedJson> json = kit::parseJson(stored.toString().toUtf8());
    if (!json) return std::nullopt;
    return WeeklyTimetable::fromJson(*json);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Lays the slots end to end on a clock counted in minutes since midnight: Assembly runs 8:00 to
// 8:20, Hindi 8:20 to 9:05, and Computer ends at 13:40.
WeeklyTimetable TimetableNotifier::_defaultTimetable(const QString& className) {
  struct Slot {
    const char* subject;
    int minutes;
  };
  static constexpr Slot kSlots[] = {{"Assembly", 20}, {"Hindi", 45},   {"Maths", 45},
                                    {"Break", 20},    {"Science", 45}, {"Social", 45},
                                    {"Break", 30},    {"English", 45}, {"Computer", 45}};
  QList<Period> day;
  int clock = 8 * 60;
  int number = 1;
  for (const Slot& s : kSlots) {
    Period p;
    p.number = number++;
    p.subject = QString::fromLatin1(s.subject);
    p.startHour = clock / 60;
    p.startMinute = clock % 60;
    clock += s.minutes;
    p.endHour = clock / 60;
    p.endMinute = clock % 60;
    p.isBreak = p.subject == QLatin1String("Break");
    p.isAssembly = p.subject == QLatin1String("Assembly");
    day.append(p);
  }
  WeeklyTimetable week{.className = className};
  for (int d = 0; d <= 4; ++d) week.schedule.set(d, day);
  // Saturday takes the first four slots, up to the end of the first break at 10:10. Sunday (6) is
  // not set.
  week.schedule.set(5, day.mid(0, 4));
  return week;
}

// Every check runs before the week is touched, so one bad day in the list rejects the whole
// change. An empty list passes the checks and still saves the current week, which stores the
// built-in one if nothing was stored before.
QCoro::Task<> TimetableNotifier::applyToDays(QList<int> days, QList<Period> periods) {
  if (!isStaffSession(m_session())) {
    throw StateError(::tr("Only staff can change the timetable.", "समय-सारणी केवल स्टाफ़ बदल सकता है।"));
  }
  // Monday (0) to Saturday (5) only: Sunday is never written, and another number would be stored as a day
  // no reader shows.
  for (int day : days) {
    if (day < 0 || day > 5) {
      throw StateError(::tr("Day %1 is not a school day (0 to 5); nothing was saved.",
                            "दिन %1 स्कूल का दिन नहीं है (0 से 5); कुछ सहेजा नहीं गया।")
                           .arg(day));
    }
  }
  WeekSchedule schedule = state().schedule;
  for (int day : days) schedule.set(day, periods);
  WeeklyTimetable next{.className = m_className, .schedule = std::move(schedule)};
  co_await _saveTimetable(std::move(next));
}

// The order matters: if put throws, setState is not reached and watchers keep the old week. The
// co_return makes this a coroutine, so the box's error travels in the task to the awaiting caller.
QCoro::Task<> TimetableNotifier::_saveTimetable(WeeklyTimetable week) {
  week.className = m_className;
  timetableSettingsBox().put(storageKey(m_schoolId, m_className),
                             QString::fromUtf8(kit::compactJson(week.toJson())));
  setState(std::move(week));
  co_return;
}

namespace {

// The school is watched, but the session is read afresh at each call, so a change of user takes
// effect on the next edit without making the notifier again. The lambda holds the container by
// reference, so the container must outlive the notifier.
std::shared_ptr<TimetableNotifier> makeTimetableNotifier(kit::Ref& ref, const QString& className) {
  const QString schoolId = ref.watch(effectiveSchoolIdProvider).value_or(kTimetableFallbackSchool);
  kit::ProviderContainer& container = ref.container();
  return std::make_shared<TimetableNotifier>(
      schoolId, className, [&container] { return container.read(authSessionProvider).state(); });
}

}  // namespace

const kit::Provider<TimetableNotifier> timetableProvider{
    QStringLiteral("timetableProvider"), [](kit::Ref& ref) {
      const std::optional<QString> chosen = ref.watch(selectedClassProvider).state();
      return makeTimetableNotifier(ref, chosen.value_or(kTimetableFallbackClass));
    }};

// The builder function watches nothing, so a change in the teaching pickers does not reset the
// class chosen here.
const kit::Provider<kit::Notifier<QString>> selectedTimetableClassProvider{
    QStringLiteral("selectedTimetableClassProvider"),
    [](kit::Ref&) { return std::make_shared<kit::Notifier<QString>>(kTimetableFallbackClass); }};

const kit::Provider<TimetableNotifier> timetableBuilderProvider{
    QStringLiteral("timetableBuilderProvider"), [](kit::Ref& ref) {
      return makeTimetableNotifier(ref, ref.watch(selectedTimetableClassProvider).state());
    }};

const kit::Provider<QList<Period>> todayScheduleProvider{
    QStringLiteral("todayScheduleProvider"), [](kit::Ref& ref) {
      const WeeklyTimetable& week = ref.watch(timetableProvider).state();
      return std::make_shared<QList<Period>>(week.periodsForDay(kit::LocalDateTime::now()));
    }};

const kit::Provider<std::optional<Period>> currentPeriodProvider{
    QStringLiteral("currentPeriodProvider"), [](kit::Ref& ref) {
      const WeeklyTimetable& week = ref.watch(timetableProvider).state();
      return std::make_shared<std::optional<Period>>(week.currentPeriod(kit::LocalDateTime::now()));
    }};
