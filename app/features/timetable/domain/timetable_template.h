#pragma once

#include "features/timetable/domain/slot_draft.h"
#include "features/timetable/domain/time_of_day.h"

#include <QList>
#include <QString>

#include <functional>

// A named school day offered by the builder.
struct TimetableTemplate {
  QString name;
  TimeOfDay start;
  TimeOfDay end;
  // A fresh list of drafts at every call: applying a template twice shares no draft.
  std::function<QList<SlotDraft>()> makeSlots;
};

// The eight built-in school days, in the order the builder offers them.
extern const QList<TimetableTemplate> kTimetableTemplates;
