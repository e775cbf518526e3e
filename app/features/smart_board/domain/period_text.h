#pragma once

#include "core/l10n/bi_text.h"

#include <QString>
#include <QTime>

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
