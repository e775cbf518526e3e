#pragma once

#include "core/l10n/bi_text.h"
#include "features/timetable/domain/period.h"

#include <QList>
#include <QString>
#include <QTime>

#include <optional>

// A period of the school day as the board's period chip names it.
struct RunningPeriod {
  int number = 1;  // 1 for the first period of the day
  QTime start{};
};

// "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", ...
QString englishOrdinal(int number);
// पहला, दूसरा, ... दसवाँ for 1 to 10, then the number followed by "वाँ" ("11वाँ").
QString hindiOrdinal(int number);
// "2nd Period · 8:50 AM" / "दूसरा कालांश · 8:50 AM".
BiText periodText(const RunningPeriod& period);

// The teaching period running at `now` in a day's plan, numbered as the bell announces it: the plan in
// order of start times, breaks and the assembly not counted. A period runs from its start up to, not
// including, its end. None in a break, before the first and after the last period.
std::optional<RunningPeriod> runningTeachingPeriod(const QList<Period>& day, QTime now);
// The chip's text: the running period, or "No period now" / "अभी कोई कालांश नहीं" between periods.
BiText periodChipText(const std::optional<RunningPeriod>& period);
