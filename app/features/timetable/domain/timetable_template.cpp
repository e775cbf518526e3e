/*
 * Describes the built-in school days as short plans of steps and turns a plan into slot drafts on
 * demand. makeSlots walks its plan in order, adding one draft for a fixed step and the result of
 * fillPeriods for a block of lessons. The start and end times are stored beside the plan and play
 * no part in that walk.
 */
#include "features/timetable/domain/timetable_template.h"

#include "features/timetable/domain/day_layout.h"

#include <initializer_list>
#include <utility>

namespace {

// One step of a template's day: a fixed slot, or lessons filling a block (numbered from 1 per block).
struct TemplateStep {
  SlotType type;
  const char* label;  // null for a block of lessons
  int minutes;
  // Stays 0 for a fixed slot; the null label, not this value, marks a block of lessons.
  int periodLength = 0;
};

TemplateStep slot(SlotType type, const char* label, int minutes) {
  return {type, label, minutes};
}
// The type only completes the struct: the lesson branch of makeSlots passes on just the minutes
// and the period length.
TemplateStep fillStep(int minutes, int periodLength) {
  return {SlotType::normal, nullptr, minutes, periodLength};
}

TimetableTemplate dayTemplate(const char* name, TimeOfDay start, TimeOfDay end,
                              std::initializer_list<TemplateStep> steps) {
  // The array behind an initializer_list is gone once the calling expression ends, while makeSlots
  // lives on. The closure therefore captures this copy by value.
  QList<TemplateStep> plan(steps);
  return TimetableTemplate{
      .name = QString::fromUtf8(name), .start = start, .end = end, .makeSlots = [plan] {
        QList<SlotDraft> drafts;
        for (const TemplateStep& s : plan) {
          if (s.label) {
            drafts.append(SlotDraft{
                .type = s.type, .label = QString::fromLatin1(s.label), .durationMinutes = s.minutes});
          } else {
            drafts.append(fillPeriods(s.minutes, s.periodLength));
          }
        }
        return drafts;
      }};
}

// These two must stay above the template list: it copies them during its own initialisation, which
// runs in order of definition within a file.
const TemplateStep kAssembly15 = slot(SlotType::assembly, "Assembly", 15);
const TemplateStep kBreak15 = slot(SlotType::breakShort, "Break", 15);

}  // namespace

// Filled at program start, so initialisers of globals in other files must not read it. The
// secondary day's steps give 15 + 225 + 15 + 75 + 30 = 360 minutes, the span from 08:00 to 14:00.
const QList<TimetableTemplate> kTimetableTemplates{
    dayTemplate("Government Primary School (1-5)", {7, 30}, {12, 30},
                {kAssembly15, fillStep(255, 35), kBreak15}),
    dayTemplate(
        "Government Upper Primary (6-8)", {7, 30}, {13, 0},
        {kAssembly15, fillStep(200, 40), kBreak15, fillStep(80, 40), slot(SlotType::lunch, "Lunch", 20)}),
    dayTemplate(
        "Government Secondary (9-10)", {8, 0}, {14, 0},
        {kAssembly15, fillStep(225, 45), kBreak15, fillStep(75, 45), slot(SlotType::lunch, "Lunch", 30)}),
    dayTemplate(
        "Government Senior Secondary (11-12)", {8, 0}, {14, 30},
        {kAssembly15, fillStep(225, 45), kBreak15, fillStep(105, 45), slot(SlotType::lunch, "Lunch", 30)}),
    dayTemplate("CBSE School", {7, 45}, {13, 45},
                {slot(SlotType::assembly, "Assembly", 20), fillStep(200, 40),
                 slot(SlotType::breakShort, "Break", 20), fillStep(120, 40)}),
    dayTemplate("Private School", {8, 0}, {14, 0},
                {kAssembly15, fillStep(160, 40), kBreak15, fillStep(80, 40),
                 slot(SlotType::lunch, "Lunch", 30), slot(SlotType::game, "Games", 60)}),
    dayTemplate("Morning Shift (Double-Shift School)", {7, 0}, {12, 0},
                {slot(SlotType::assembly, "Assembly", 10), fillStep(275, 35), kBreak15}),
    dayTemplate("Evening Shift (Double-Shift School)", {12, 30}, {17, 30}, {fillStep(285, 35), kBreak15}),
};
