/*
 * Finds the teaching period running at a given time and words it in English and Hindi for the
 * period chip. runningTeachingPeriod supplies the number and start, periodText builds both texts
 * from them, and periodChipText adds the wording for no period.
 */
#include "features/smart_board/domain/period_text.h"

#include "kit/date_time.h"
#include "kit/format.h"

#include <array>

QString englishOrdinal(int number) {
  // The last two digits decide first: 112 leaves 12 and stays "112th", while 22 goes on to its
  // last digit and becomes "22nd".
  const int lastTwo = number % 100;
  const char* suffix = "th";
  if (lastTwo < 11 || lastTwo > 13) {
    switch (number % 10) {
      case 1: suffix = "st"; break;
      case 2: suffix = "nd"; break;
      case 3: suffix = "rd"; break;
      default: break;
    }
  }
  return QString::number(number) + QLatin1String(suffix);
}

QString hindiOrdinal(int number) {
  static const std::array<const char*, 10> kFirstTen{"पहला", "दूसरा",  "तीसरा", "चौथा", "पाँचवाँ",
                                                     "छठा",  "सातवाँ", "आठवाँ",  "नौवाँ", "दसवाँ"};
  if (number >= 1 && number <= 10) return QString::fromUtf8(kFirstTen[static_cast<size_t>(number - 1)]);
  return QString::number(number) + QStringLiteral("वाँ");
}

BiText periodText(const RunningPeriod& period) {
  // The date is only a carrier for the time, as the pattern prints hours and minutes alone.
  const kit::LocalDateTime at(2000, 1, 1, period.start.hour(), period.start.minute());
  const QString time = kit::formatDate(at, u"h:mm a");
  const QString dot = QStringLiteral(" · ");
  return BiText(englishOrdinal(period.number) + QStringLiteral(" Period") + dot + time,
                hindiOrdinal(period.number) + QStringLiteral(" कालांश") + dot + time);
}

std::optional<RunningPeriod> runningTeachingPeriod(const QList<Period>& day, QTime now) {
  const int second = now.msecsSinceStartOfDay() / 1000;
  int number = 0;
  // Ordered as the bell orders them, so that both name the same period.
  for (const Period& p : periodsInStartOrder(day)) {
    if (p.isBreak || p.isAssembly) continue;
    // Counted before the time is tested, so periods already over still raise the number.
    ++number;
    const int start = (p.startHour * 60 + p.startMinute) * 60;
    const int end = (p.endHour * 60 + p.endMinute) * 60;
    // With periods 9:00 to 9:40 and 9:40 to 10:20, the second 9:40:00 belongs to the later one.
    if (second >= start && second < end) return RunningPeriod{number, QTime(p.startHour, p.startMinute)};
  }
  return std::nullopt;
}

BiText periodChipText(const std::optional<RunningPeriod>& period) {
  return period ? periodText(*period) : BiText(QStringLiteral("No period now"), QStringLiteral("अभी कोई कालांश नहीं"));
}
