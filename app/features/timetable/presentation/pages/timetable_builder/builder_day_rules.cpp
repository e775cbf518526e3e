/*
 * Holds the arithmetic and wording behind the builder's day: which slot lengths are on offer, what
 * hint fits the minutes left, and how clock times are rounded, proposed and shown. The functions
 * keep no state beyond one constant list, so they can be called in any order. Times are worked out
 * as minutes since midnight and split back into hour and minute at the end.
 */
#include "features/timetable/presentation/pages/timetable_builder/builder_day_rules.h"

#include "kit/date_time.h"
#include "kit/format.h"

#include <cmath>

const QList<int>& standardSlotLengths() {
  static const QList<int> lengths{5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 90};
  return lengths;
}

std::optional<BiText> smartSuggestion(int remaining, const QString& prefix) {
  if (remaining <= 0) return std::nullopt;
  const QList<int>& lengths = standardSlotLengths();
  const QString r = QString::number(remaining);
  if (lengths.contains(remaining)) {
    return BiText(prefix + QStringLiteral("You can add one more ") + r + QStringLiteral("-minute period."),
                  prefix + QStringLiteral("आप एक ") + r + QStringLiteral(" मिनट का period जोड़ सकते हैं।"));
  }
  for (int a : lengths) {
    // Skips lengths that would leave nothing, or less than nothing, for the second half of the
    // pair.
    if (a >= remaining) continue;
    if (!lengths.contains(remaining - a)) continue;
    // The first match wins, so the smaller length comes first: 85 gives "5 + 80" and 100 gives "10
    // + 90".
    const QString pair = QString::number(a) + QStringLiteral(" + ") + QString::number(remaining - a);
    return BiText(prefix + QStringLiteral("Try ") + pair + QStringLiteral(" minutes for the remaining time."),
                  prefix + QStringLiteral("बचे समय के लिए ") + pair + QStringLiteral(" मिनट आज़माएँ।"));
  }
  if (remaining <= 4) {
    return BiText(prefix + r + QStringLiteral(" minutes remaining — not enough for a standard period."),
                  prefix + r + QStringLiteral(" मिनट बचे — किसी मानक period के लिए काफ़ी नहीं।"));
  }
  // Reached by values such as 7, which no two multiples of 5 add up to, and by anything above 180,
  // twice the longest length.
  return std::nullopt;
}

// For example, 7:32 becomes 7:30, 7:33 becomes 7:35 and 7:58 becomes 8:00, while 23:58 is held at
// 23:55.
TimeOfDay snapToFiveMinutes(TimeOfDay picked) {
  // Whole minutes never fall halfway between two multiples of 5, so rounding has no ties.
  const int snapped = std::min(picked.hour * 60 + (picked.minute + 2) / 5 * 5, 23 * 60 + 55);
  return TimeOfDay{snapped / 60, snapped % 60};
}

TimeOfDay seededLunchTime(TimeOfDay start, TimeOfDay end) {
  const int offset = static_cast<int>(kit::roundToInt((end.minutesOfDay() - start.minutesOfDay()) * 0.55));
  // Taken within the day: a day that ends before it starts proposes a lunch on the clock's own day.
  const int at = ((start.minutesOfDay() + offset) % (24 * 60) + 24 * 60) % (24 * 60);
  // For a day from 7:00 to 13:00 the offset is 198 minutes, which gives 10:18 and so 10:15.
  return TimeOfDay{at / 60, at % 60 / 5 * 5};
}

QString shortTimeText(TimeOfDay time) {
  return kit::formatDate(kit::LocalDateTime(2000, 1, 1, time.hour, time.minute), u"h:mm a");
}

BiText timeButtonText(const QString& english, const QString& hindi, TimeOfDay time) {
  const QString clock = QStringLiteral(": ") + shortTimeText(time);
  return BiText(english + clock, hindi + clock);
}
