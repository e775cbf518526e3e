/*
 * Converts between a day as a list of slot lengths and a day as periods with clock times.
 * buildSmartDay proposes the slots from the opening hours, using fillPeriods for each stretch of
 * teaching; computeAutoSchedule adds the lengths up from a start time into periods;
 * deriveDraftFromPeriods goes back from periods to slots. Slots carry no times, so their order and
 * lengths alone fix the clock.
 */
#include "features/timetable/domain/day_layout.h"

#include <algorithm>
#include <limits>

namespace {

SlotDraft fixedSlot(SlotType type, const char* label, int minutes) {
  return SlotDraft{.type = type, .label = QString::fromLatin1(label), .durationMinutes = minutes};
}

int floorDiv(int a, int b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Unlike %, the result is not negative for a positive b: -30 by 60 gives 30, which keeps computed
// clock values in range.
int floorMod(int a, int b) {
  return a - floorDiv(a, b) * b;
}

}  // namespace

// Leftover time becomes one shorter period, rounded down to 5 minutes: 98 minutes at 40 give two
// full periods and one of 15, and 3 minutes are dropped.
QList<SlotDraft> fillPeriods(int minutes, int periodLength) {
  QList<SlotDraft> out;
  // A length below one minute cannot divide a day; the builder offers only 35, 40 and 45.
  if (periodLength < 1) return out;
  const int n = minutes / periodLength;
  for (int i = 1; i <= n; ++i) {
    out.append(SlotDraft{.type = SlotType::normal,
                         .label = QStringLiteral("Period %1").arg(i),
                         .durationMinutes = periodLength});
  }
  const int rest = minutes - n * periodLength;
  const int usable = rest - rest % 5;
  if (usable >= 5) {
    out.append(SlotDraft{.type = SlotType::normal,
                         .label = QStringLiteral("Period %1").arg(n + 1),
                         .durationMinutes = usable});
  }
  return out;
}

// From 8:00 to 14:00 with 40-minute periods and a 30-minute lunch at 12:00: assembly 15, two
// periods, break 15, three periods and one of 10, lunch, then two periods and one of 10.
QList<SlotDraft> buildSmartDay(TimeOfDay start, TimeOfDay end, int periodLength, int lunchLength,
                               std::optional<TimeOfDay> lunchStart) {
  QList<SlotDraft> out;
  const int day = end.minutesOfDay() - start.minutesOfDay();
  if (day <= 0 || periodLength < 1) return out;

  int assembly = 0;
  if (day > periodLength + 15) {
    out.append(fixedSlot(SlotType::assembly, "Assembly", 15));
    assembly = 15;
  }
  std::optional<int> lunchAt;
  if (lunchStart) {
    const int offset = lunchStart->minutesOfDay() - start.minutesOfDay();
    // A lunch that would start during or right at the end of assembly, or at or after closing, is
    // ignored and the day gets none.
    if (assembly < offset && offset < day) lunchAt = offset;
  }

  const int morningEnd = lunchAt.value_or(day);
  int block = morningEnd - assembly;
  // Past this limit, half of what remains after the break holds at least one full period, so the
  // break never comes first.
  if (block > 3 * periodLength + 15) {
    const int before = ((block - 15) / 2) / periodLength;
    out.append(fillPeriods(before * periodLength, periodLength));
    out.append(fixedSlot(SlotType::breakShort, "Break", 15));
    block -= before * periodLength + 15;
  }
  out.append(fillPeriods(block, periodLength));

  if (lunchAt) {
    // At least 10 minutes, but never past the end of the day: a late lunch takes what is left.
    const int lunch = std::min(std::max(lunchLength, 10), day - morningEnd);
    out.append(fixedSlot(SlotType::lunch, "Lunch", lunch));
    const int rest = day - morningEnd - lunch;
    if (rest >= 5) out.append(fillPeriods(rest, periodLength));
  }

  // fillPeriods starts again at 1 on each call, so the labels are renumbered across the whole day.
  int number = 0;
  for (SlotDraft& d : out) {
    if (d.type == SlotType::normal) d.label = QStringLiteral("Period %1").arg(++number);
  }
  return out;
}

QList<Period> computeAutoSchedule(TimeOfDay start, const QList<SlotDraft>& drafts) {
  QList<Period> out;
  out.reserve(drafts.size());
  int cursor = start.minutesOfDay();
  int number = 0;
  for (const SlotDraft& d : drafts) {
    const int until = cursor + d.durationMinutes;
    Period p;
    p.number = ++number;
    p.subject = d.label;
    // The cursor itself runs on past midnight and only the shown hour wraps: 45 minutes from 23:40
    // end at 0:25.
    p.startHour = floorMod(floorDiv(cursor, 60), 24);
    p.startMinute = floorMod(cursor, 60);
    p.endHour = floorMod(floorDiv(until, 60), 24);
    p.endMinute = floorMod(until, 60);
    if (slotTypeHasTeacher(d.type)) {
      const QString teacher = d.teacher.trimmed();
      p.teacherName = teacher.isEmpty() ? QString::fromLatin1(kAiTeacherName) : teacher;
    }
    p.isBreak = d.type == SlotType::breakShort || d.type == SlotType::lunch;
    p.isAssembly = d.type == SlotType::assembly;
    p.isGame = d.type == SlotType::game;
    p.isExam = d.type == SlotType::exam;
    p.room = d.room.trimmed();
    out.append(p);
    cursor = until;
  }
  return out;
}

// Gaps between periods are not kept: 8:00 to 8:40 and 9:00 to 9:40 become two 40-minute slots,
// which computeAutoSchedule would place back to back.
std::optional<DerivedDay> deriveDraftFromPeriods(const QList<Period>& periods) {
  if (periods.isEmpty()) return std::nullopt;
  QList<Period> sorted = periods;
  // Counted in 64 bits so that a very large stored hour cannot overflow. The stable sort keeps
  // periods with equal starts in their given order.
  auto startOf = [](const Period& p) { return qint64{p.startHour} * 60 + p.startMinute; };
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const Period& a, const Period& b) { return startOf(a) < startOf(b); });

  DerivedDay day{.start = TimeOfDay{sorted.first().startHour, sorted.first().startMinute}};
  for (const Period& p : sorted) {
    SlotType type = SlotType::normal;
    if (p.isAssembly) {
      type = SlotType::assembly;
    } else if (p.isExam) {
      type = SlotType::exam;
    } else if (p.isGame) {
      type = SlotType::game;
    } else if (p.isBreak) {
      // A period has one flag for both kinds of break, so the subject text decides which it was.
      const bool lunch = p.subject.toLower().contains(QLatin1String("lunch")) || p.subject.contains(u"लंच");
      type = lunch ? SlotType::lunch : SlotType::breakShort;
    }
    // A period that ends at or before its start gets 5 minutes, and the upper bound keeps the cast
    // to int exact.
    const qint64 minutes = (qint64{p.endHour} * 60 + p.endMinute) - startOf(p);
    day.drafts.append(SlotDraft{
        .type = type,
        .label = p.subject,
        .durationMinutes = static_cast<int>(std::clamp<qint64>(minutes, 5, std::numeric_limits<int>::max())),
        .teacher = p.isTaughtByAiTeacher() ? QString() : p.teacherName,
        .room = p.room});
  }
  return day;
}
