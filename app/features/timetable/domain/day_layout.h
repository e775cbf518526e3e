#pragma once

#include "features/timetable/domain/period.h"
#include "features/timetable/domain/slot_draft.h"
#include "features/timetable/domain/time_of_day.h"

#include <QList>

#include <optional>

// The lessons "Period 1", "Period 2", ... that fill `minutes` with lessons of `periodLength`; the rest,
// cut down to a multiple of 5, becomes one shorter lesson when it is at least 5 minutes.
QList<SlotDraft> fillPeriods(int minutes, int periodLength);

// A whole day from `start` to `end`: an assembly when the day is long enough, lessons with a break in
// the middle of the morning, and a lunch at `lunchStart` when that falls after the assembly and before
// the end. Lessons are renumbered "Period 1" onwards. A lunch start too near the end gives the lunch the
// minutes that are left.
QList<SlotDraft> buildSmartDay(TimeOfDay start, TimeOfDay end, int periodLength, int lunchLength,
                               std::optional<TimeOfDay> lunchStart = std::nullopt);

// The drafts laid end to end from `start` as periods numbered from 1; a day past midnight wraps to 00:00.
// A taught slot without a teacher goes to the AI teacher.
QList<Period> computeAutoSchedule(TimeOfDay start, const QList<SlotDraft>& drafts);

// The drafts, and their start, that give back these periods (in time order, gaps closed); none for no
// periods. Slots shorter than 5 minutes come back as 5.
struct DerivedDay {
  TimeOfDay start;
  QList<SlotDraft> drafts;
};
std::optional<DerivedDay> deriveDraftFromPeriods(const QList<Period>& periods);
