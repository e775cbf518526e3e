/*
 * Gives each kind of slot its label, its colour and the answer whether it has a teacher. Both
 * switches name every kind and have no default, so a compiler can warn when a kind is added; the
 * return after each one serves only a value outside the enum.
 */
#include "features/timetable/domain/slot_draft.h"

#include "core/l10n/app_locale.h"
#include "features/timetable/presentation/timetable_look.h"

QString slotTypeLabel(SlotType type) {
  switch (type) {
    case SlotType::normal: return ::tr("Period", "कालांश");
    case SlotType::breakShort: return ::tr("Break", "ब्रेक");
    case SlotType::lunch: return ::tr("Lunch", "लंच");
    case SlotType::assembly: return ::tr("Assembly", "प्रार्थना सभा");
    case SlotType::game: return ::tr("Games", "खेल");
    case SlotType::exam: return ::tr("Exam", "परीक्षा");
  }
  return ::tr("Period", "कालांश");
}

// A newly added kind counts as having no teacher until it is listed here.
bool slotTypeHasTeacher(SlotType type) {
  return type == SlotType::normal || type == SlotType::game || type == SlotType::exam;
}

QColor slotColor(const SlotDraft& draft) {
  switch (draft.type) {
    case SlotType::normal:
      // Trimmed, so a name made of blanks counts as no teacher.
      return QColor::fromRgba(draft.teacher.trimmed().isEmpty() ? SlotInk::periodWithoutTeacher : SlotInk::period);
    case SlotType::breakShort: return QColor::fromRgba(SlotInk::breakShort);
    case SlotType::lunch: return QColor::fromRgba(SlotInk::lunch);
    case SlotType::assembly: return QColor::fromRgba(SlotInk::assembly);
    case SlotType::game: return QColor::fromRgba(SlotInk::game);
    case SlotType::exam: return QColor::fromRgba(SlotInk::exam);
  }
  return QColor::fromRgba(SlotInk::period);
}
