#pragma once

#include "core/l10n/bi_text.h"
#include "features/timetable/domain/time_of_day.h"

#include <QList>

#include <optional>

// The slot lengths the builder offers, in minutes, ascending (85 is not one of them).
const QList<int>& standardSlotLengths();

// The hint under the day's figures for `remaining` minutes: one more period of a standard length, a
// pair of standard lengths, or for 1 to 4 minutes that no standard period fits; none otherwise. The
// hint's texts begin with `prefix`.
std::optional<BiText> smartSuggestion(int remaining, const QString& prefix = {});

// A picked school time with its minute snapped to the nearest multiple of 5; 60 carries into the next
// hour, and a time that would pass midnight stays at 23:55.
TimeOfDay snapToFiveMinutes(TimeOfDay picked);

// Where the magic build proposes the lunch: 55 % of the way from `start` to `end` (to the nearest
// minute, halves away from zero), its minute lowered to a multiple of 5.
TimeOfDay seededLunchTime(TimeOfDay start, TimeOfDay end);

// "7:00 AM": the short clock text the builder's time buttons show.
QString shortTimeText(TimeOfDay time);

// A time button's text: the label, ": " and the short clock text, in both languages.
BiText timeButtonText(const QString& english, const QString& hindi, TimeOfDay time);
