/*
 * Keeps a class's week as a small ordered list of days and converts it to and from JSON. The
 * constructor and fromJson both add days through set, which keeps each day unique, and fromJson
 * throws at the first unreadable part, so no half-read week gets out. currentPeriod picks the day
 * from the given moment but tests each period against the process clock, so the two should belong
 * to the same day.
 */
#include "features/timetable/domain/weekly_timetable.h"

#include <nlohmann/json.hpp>

#include <string>

WeekSchedule::WeekSchedule(std::initializer_list<Day> days) {
  // A day listed twice keeps its first place and takes the later periods.
  for (const Day& d : days) set(d.first, d.second);
}

// The pointer leads into the list itself, so do not hold it across a later set.
const QList<Period>* WeekSchedule::find(int day) const {
  for (const Day& d : m_days) {
    if (d.first == day) return &d.second;
  }
  return nullptr;
}

void WeekSchedule::set(int day, QList<Period> periods) {
  for (Day& d : m_days) {
    if (d.first == day) {
      d.second = std::move(periods);
      return;
    }
  }
  // Appended, not sorted: days set as 0, 2, 1 stay and are stored in that order.
  m_days.append({day, std::move(periods)});
}

namespace {

// Checks the number, not its range. "0" and "00" name the same day, and the later one replaces the
// earlier in set.
int weekDayIndex(const std::string& key) {
  bool ok = false;
  const int day = QString::fromStdString(key).toInt(&ok, 10);
  if (!ok)
    throw kit::JsonError(
        QStringLiteral("day key \"%1\" is not a whole number").arg(QString::fromStdString(key)));
  return day;
}

}  // namespace

WeeklyTimetable WeeklyTimetable::fromJson(const kit::OrderedJson& json) {
  if (!json.is_object()) throw kit::JsonError(QStringLiteral("a week is not a JSON object"));
  const auto className = json.find("className");
  const auto schedule = json.find("schedule");
  if (className == json.end() || !className->is_string()) {
    throw kit::JsonError(QStringLiteral("a week without a class name"));
  }
  if (schedule == json.end() || !schedule->is_object()) {
    throw kit::JsonError(QStringLiteral("a week without a schedule"));
  }
  WeeklyTimetable week;
  week.className = QString::fromStdString(className->get<std::string>());
  for (const auto& [key, value] : schedule->items()) {
    const int day = weekDayIndex(key);
    if (!value.is_array()) throw kit::JsonError(QStringLiteral("day %1 is not a list").arg(day));
    QList<Period> periods;
    periods.reserve(static_cast<qsizetype>(value.size()));
    for (const kit::OrderedJson& p : value) periods.append(Period::fromJson(p));
    week.schedule.set(day, std::move(periods));
  }
  return week;
}

kit::OrderedJson WeeklyTimetable::toJson() const {
  kit::OrderedJson days = kit::OrderedJson::object();
  for (const auto& [day, periods] : schedule.days()) {
    kit::OrderedJson list = kit::OrderedJson::array();
    for (const Period& p : periods) list.push_back(p.toJson());
    days[std::to_string(day)] = std::move(list);
  }
  kit::OrderedJson j = kit::OrderedJson::object();
  j["className"] = className.toStdString();
  j["schedule"] = std::move(days);
  return j;
}

QList<Period> WeeklyTimetable::periodsForDay(const kit::LocalDateTime& moment) const {
  // No school on Sunday, whatever a stored week may hold under day 6.
  if (moment.weekday() == 7) return {};
  // Weekdays count from 1 for Monday: Wednesday is 3 and finds day 2.
  const QList<Period>* periods = schedule.find(moment.weekday() - 1);
  return periods ? *periods : QList<Period>();
}

std::optional<Period> WeeklyTimetable::currentPeriod(const kit::LocalDateTime& moment) const {
  // Goes by stored order, so the earlier entry wins when two periods overlap.
  for (const Period& p : periodsForDay(moment)) {
    if (p.isBreak || p.isAssembly) continue;
    if (p.isCurrentPeriod()) return p;
  }
  return std::nullopt;
}
