#pragma once

#include "features/timetable/domain/period.h"
#include "kit/date_time.h"
#include "kit/json.h"

#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

// The days of a week in the order they were added (the stored order): day 0 is Monday, 5 Saturday.
// Each day appears at most once; Sunday is never written.
class WeekSchedule {
 public:
  using Day = std::pair<int, QList<Period>>;

  WeekSchedule() = default;
  WeekSchedule(std::initializer_list<Day> days);

  // The day's periods; none when the day is missing.
  const QList<Period>* find(int day) const;
  // Replaces the day's periods where it stands, or appends the day after the others.
  void set(int day, QList<Period> periods);
  const QList<Day>& days() const { return m_days; }
  bool operator==(const WeekSchedule&) const = default;

 private:
  QList<Day> m_days;
};

// One class's week of ordered periods, as it is stored under "timetable_" + school id + "_" + class.
struct WeeklyTimetable {
  QString className;
  WeekSchedule schedule;

  // {"className": ..., "schedule": {"0": [period, ...], ...}}, days in their order. Reading takes any
  // member order and any decimal day key, and throws kit::JsonError when anything required is missing or
  // of the wrong type.
  static WeeklyTimetable fromJson(const kit::OrderedJson& json);
  kit::OrderedJson toJson() const;

  // The periods of the moment's weekday (Monday = day 0); empty on Sunday (always) and on a
  // missing day.
  QList<Period> periodsForDay(const kit::LocalDateTime& moment) const;
  // The first period of the moment's day that is running now (on the process clock), skipping breaks
  // and the assembly; none between periods.
  std::optional<Period> currentPeriod(const kit::LocalDateTime& moment) const;

  bool operator==(const WeeklyTimetable&) const = default;
};
