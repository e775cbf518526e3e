#pragma once

#include "features/timetable/domain/slot_draft.h"
#include "shared/widgets/app_bottom_sheet.h"

#include <QList>
#include <QStringList>

#include <optional>

class AppText;
class ChoiceChip;
class CommonPrimaryButton;
class QCheckBox;
class TextField;

// The sheet in which the builder makes a new slot of a kind or edits one. It stores nothing: "Add" or
// "Save" hands the slot to `submitted` and closes it; a dismissed sheet hands nothing. The kind of an
// edited slot stays as it was. A teacher is typed or picked from the school's teachers it is given.
class AddSlotSheet : public AppBottomSheet {
  Q_OBJECT
 public:
  AddSlotSheet(SlotType type, std::optional<SlotDraft> initial, QWidget* page);

  SlotType type() const { return m_type; }
  bool isEditing() const { return m_editing; }
  int duration() const { return m_duration; }
  bool aiTeacher() const { return m_aiTeacher; }
  bool hasTeacherConcept() const { return slotTypeHasTeacher(m_type); }

  // The sheet's parts, for tests and pictures.
  AppText* titleText() const { return m_title; }
  TextField* labelField() const { return m_label; }
  TextField* teacherField() const { return m_teacher; }
  TextField* roomField() const { return m_room; }
  QCheckBox* aiTeacherBox() const { return m_aiBox; }
  AppText* aiTeacherText() const { return m_aiText; }
  QList<ChoiceChip*> durationChips() const { return m_durationChips; }
  CommonPrimaryButton* submitButton() const { return m_submit; }
  // Whether the teacher field shows (a taught kind with the AI box unticked).
  bool showsTeacherField() const;

  void chooseDuration(int minutes);
  // The school's teachers offered under the teacher field, one chip each; a chip fills the field with
  // its name. Replaces the offer before; blank and repeated names are left out.
  void setTeachers(const QStringList& names);
  QList<ChoiceChip*> teacherChips() const { return m_teacherChips; }
  // Whether the offer shows (the teacher field shows and there is a teacher to offer).
  bool showsTeacherChoice() const;
  // The button's work: nothing while the label is blank, else the slot is handed out and the sheet closes.
  void submit();

 signals:
  void submitted(const SlotDraft& slot);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _build(const std::optional<SlotDraft>& initial);
  void _refresh();

  SlotType m_type;
  bool m_editing = false;
  int m_duration = 30;
  bool m_aiTeacher = true;
  AppText* m_title = nullptr;
  TextField* m_label = nullptr;
  TextField* m_teacher = nullptr;
  TextField* m_room = nullptr;
  QCheckBox* m_aiBox = nullptr;
  AppText* m_aiText = nullptr;
  QList<ChoiceChip*> m_durationChips;
  QWidget* m_teacherChoice = nullptr;
  QList<ChoiceChip*> m_teacherChips;
  CommonPrimaryButton* m_submit = nullptr;
};

// Opens the sheet over the window of `context`, able to take most of its height; null without a window.
AddSlotSheet* showAddSlotSheet(QWidget* context, SlotType type,
                               std::optional<SlotDraft> initial = std::nullopt);
