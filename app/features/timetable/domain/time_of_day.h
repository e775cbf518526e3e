#pragma once

// A clock time of a school day, hour and minute.
struct TimeOfDay {
  int hour = 0;
  int minute = 0;

  int minutesOfDay() const { return hour * 60 + minute; }
  bool operator==(const TimeOfDay&) const = default;
};
