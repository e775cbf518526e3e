#pragma once

#include "kit/date_time.h"
#include "kit/json.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// One exam window of the school year; its first and last day are both exam days.
struct ExamPeriod {
  QString name;  // shown name, for example "Half Yearly Exams"
  kit::LocalDateTime start;
  kit::LocalDateTime end;

  // Whether `moment` lies at or after the window's start instant and at or before its end instant.
  bool contains(const kit::LocalDateTime& moment) const;

  // {"name", "start", "end"}, the dates as local ISO-8601 text.
  kit::OrderedMap toJson() const;
  // None unless "name", "start" and "end" are texts and both dates read.
  static std::optional<ExamPeriod> fromJson(const QVariant& value);

  bool operator==(const ExamPeriod&) const = default;
};

// The school year's calendar: its first and last day (local midnights), the holidays (only their
// calendar day counts) and the exam windows in the order entered. One year holds for the whole
// installation.
struct AcademicYear {
  kit::LocalDateTime start;
  kit::LocalDateTime end;
  QList<kit::LocalDateTime> holidays{};
  QList<ExamPeriod> examPeriods{};

  // School days from `start` to `end`, the end day included: Monday to Saturday, no holiday on the
  // day, outside every exam window. The walk steps calendar days, so a daylight-saving change of the
  // local zone neither skips nor repeats a day.
  int workingDays() const;
  // The test of one day of that walk (the plan's own walk uses it too).
  bool isWorkingDay(const kit::LocalDateTime& day) const;
  // A copy with `day` added to the holidays and the list sorted by date (a day already listed is added
  // again).
  AcademicYear withHoliday(const kit::LocalDateTime& day) const;
  // Same year, month and day of the local readings.
  static bool _sameDay(const kit::LocalDateTime& a, const kit::LocalDateTime& b);

  // {"start", "end", "holidays", "examPeriods"}, dates as local ISO-8601 text, lists in their order.
  kit::OrderedMap toJson() const;
  // None when "start" or "end" is not a readable date text, or anything present is of the wrong kind
  // or unreadable; a missing (or null) "holidays" or "examPeriods" reads as an empty list.
  static std::optional<AcademicYear> fromJson(const QVariant& value);

  bool operator==(const AcademicYear&) const = default;
};
