#include "features/timetable/domain/slot_draft.h"

#include "core/l10n/app_locale.h"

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

bool slotTypeHasTeacher(SlotType type) {
  return type == SlotType::normal || type == SlotType::game || type == SlotType::exam;
}

QColor slotColor(const SlotDraft& draft) {
  switch (draft.type) {
    case SlotType::normal: return draft.teacher.trimmed().isEmpty() ? QColor(0x6A1B9A) : QColor(0x1565C0);
    case SlotType::breakShort: return QColor(0xFFA000);
    case SlotType::lunch: return QColor(0xEF6C00);
    case SlotType::assembly: return QColor(0x2E7D32);
    case SlotType::game: return QColor(0x00838F);
    case SlotType::exam: return QColor(0xC62828);
  }
  return QColor(0x1565C0);
}
