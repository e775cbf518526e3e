#pragma once

#include <QColor>
#include <QString>

// The kinds of slot of a day being designed, in the order the builder lists them.
enum class SlotType { normal, breakShort, lunch, assembly, game, exam };

// The kind's label in the interface language ("Period" / "कालांश", ...).
QString slotTypeLabel(SlotType type);
// Whether the kind is taught: lessons, games and exams have a teacher (the AI teacher when none is named).
bool slotTypeHasTeacher(SlotType type);

// One slot of the day being designed in the builder.
struct SlotDraft {
  SlotType type = SlotType::normal;
  QString label;  // the subject of a taught slot, else the slot's name ("Break", "Lunch", ...)
  int durationMinutes = 0;
  QString teacher;  // empty on a taught slot: the AI teacher takes it
  QString room;

  bool operator==(const SlotDraft&) const = default;
};

// The builder's mark of the slot's kind; purple for a lesson without a teacher (the AI teacher's).
QColor slotColor(const SlotDraft& draft);
