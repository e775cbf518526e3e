#pragma once

#include "core/school_context/domain/school.h"
#include "features/timetable/domain/slot_draft.h"
#include "features/timetable/domain/time_of_day.h"
#include "features/timetable/domain/timetable_template.h"
#include "features/timetable/domain/weekly_timetable.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class AddSlotSheet;
class AppBarIconButton;
class AppButton;
class AppCard;
class AppText;
class ChoiceChip;
class CircularProgress;
class CommonPrimaryButton;
class QStackedWidget;
class QTabBar;
class SelectBox;
class SlotList;
class SyllabusPanel;
class TimetableNotifier;
struct Period;

namespace kit {
class ProviderContainer;
}

namespace engine {
class Printing;
}

// The timetable builder at "/timetable": one class's school day as an ordered list of slots with their
// clock times, the school time used and left, saved as that class's periods on the chosen weekdays;
// and, on its second tab, the syllabus plan. The day lives only in the page: leaving without saving
// drops it, and changing the class drops it too. Only staff edit: anyone else sees the stored Monday
// with every editing control disabled.
class AutoTimetableBuilderPage : public QWidget {
  Q_OBJECT
 public:
  explicit AutoTimetableBuilderPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  TimeOfDay start() const { return m_start; }
  TimeOfDay end() const { return m_end; }
  const QList<SlotDraft>& slotDrafts() const { return m_slots; }
  // The weekdays the day is saved to (0 = Monday), in the order they were chosen.
  const QList<int>& days() const { return m_days; }
  int totalSchoolMinutes() const { return m_end.minutesOfDay() - m_start.minutesOfDay(); }
  int usedMinutes() const;
  int remainingMinutes() const { return totalSchoolMinutes() - usedMinutes(); }
  bool overflowing() const { return remainingMinutes() < 0; }
  // Whether the session may edit: a member of staff signed in.
  bool canEdit() const;

  // The page's parts, for tests and pictures.
  QTabBar* tabBar() const { return m_tabs; }
  SyllabusPanel* syllabusPanel() const { return m_syllabus; }
  SelectBox* classSelector() const { return m_classBox; }
  // "Magic build" first, then one chip per built-in template.
  const QList<ChoiceChip*>& templateChips() const { return m_templateChips; }
  AppButton* startButton() const { return m_startButton; }
  AppButton* endButton() const { return m_endButton; }
  AppCard* summaryBar() const { return m_summary; }
  // The figures' values: total, used, remaining.
  QString summaryValue(int index) const;
  // The line under the figures (the warning or the hint), empty when there is none.
  QString summaryLine() const;
  SlotList* slotList() const { return m_slotList; }
  AppText* emptyText() const { return m_empty; }
  const QList<ChoiceChip*>& addButtons() const { return m_addButtons; }
  const QList<ChoiceChip*>& dayChips() const { return m_dayChips; }
  CommonPrimaryButton* saveButton() const { return m_saveButton; }
  // Null while the generator's screen is not built.
  AppBarIconButton* generatorButton() const { return m_generatorButton; }
  AppBarIconButton* scanButton() const { return m_scanButton; }
  CircularProgress* scanSpinner() const { return m_scanSpinner; }
  // The export actions: the class's spreadsheet, its printed grid, one teacher's week; while one runs the
  // three give way to the spinner.
  AppBarIconButton* excelButton() const { return m_excelButton; }
  AppBarIconButton* printButton() const { return m_printButton; }
  AppBarIconButton* teacherPrintButton() const { return m_teacherPrintButton; }
  CircularProgress* exportSpinner() const { return m_exportSpinner; }
  bool busy() const { return m_busy; }

  // What the save button runs, here also when it is disabled: it does nothing without slots or while
  // the day overflows, and the service refuses a session that may not edit.
  void save();

 private:
  void _loadForClass();
  void _onClassChosen(const QString& className);
  void _addSlot(SlotType type);
  void _editSlot(int index);
  void _editDuration(int index);
  void _removeSlot(int index);
  void _onReorder(int oldIndex, int newIndex);
  void _pickTime(bool start);
  void _applyTemplate(const TimetableTemplate& day);
  void _openSmartBuild();
  void _generatePlan();
  void _startScan();
  void _printOrShare();
  void _exportExcel();
  void _exportTeacherWise();
  void _setBusy(bool busy);
  // The school chosen on this machine, or none while it loads or when none is chosen.
  std::optional<School> _school() const;
  // The week of the class being edited as it is stored, not the unsaved slots.
  WeekSchedule _storedSchedule() const;
  engine::Printing* _printing() const;

  QWidget* _classSelectorRow();
  QWidget* _templatesRow();
  QWidget* _schoolTimeRow();
  QWidget* _addButtonsRow();
  QWidget* _applyDaysAndSaveBar();
  void _summaryBar();
  void _refresh();
  void _refreshSyllabus();
  void _refreshScan();
  void _retranslateTabs();

  static QCoro::Task<> _pickTimeTask(QPointer<AutoTimetableBuilderPage> page, bool start);
  static QCoro::Task<> _durationTask(QPointer<AutoTimetableBuilderPage> page, int index);
  static QCoro::Task<> _smartBuildTask(QPointer<AutoTimetableBuilderPage> page);
  // Fills the sheet's teacher offer in the background.
  void _offerTeachers(AddSlotSheet* sheet);
  static QCoro::Task<> _saveTask(QPointer<AutoTimetableBuilderPage> page, TimetableNotifier* notifier,
                                 QList<int> days, QList<Period> periods);
  void _saved();
  static QCoro::Task<> _printTask(QPointer<AutoTimetableBuilderPage> page, engine::Printing* printing,
                                  QString className, WeekSchedule schedule, std::optional<School> school);
  static QCoro::Task<> _excelTask(QPointer<AutoTimetableBuilderPage> page, QString className,
                                  WeekSchedule schedule, std::optional<School> school);
  static QCoro::Task<> _teacherTask(QPointer<AutoTimetableBuilderPage> page);

  kit::ProviderContainer& m_container;
  TimeOfDay m_start{7, 0};
  TimeOfDay m_end{13, 0};
  QList<SlotDraft> m_slots;
  QList<int> m_days{0, 1, 2, 3, 4, 5};
  bool m_saving = false;
  bool m_busy = false;

  QTabBar* m_tabs = nullptr;
  QStackedWidget* m_stack = nullptr;
  SyllabusPanel* m_syllabus = nullptr;
  SelectBox* m_classBox = nullptr;
  QList<ChoiceChip*> m_templateChips;
  AppButton* m_startButton = nullptr;
  AppButton* m_endButton = nullptr;
  QWidget* m_summaryHolder = nullptr;
  AppCard* m_summary = nullptr;
  QList<AppText*> m_figures;
  AppText* m_summaryLine = nullptr;
  SlotList* m_slotList = nullptr;
  AppText* m_empty = nullptr;
  QList<ChoiceChip*> m_addButtons;
  QList<ChoiceChip*> m_dayChips;
  CommonPrimaryButton* m_saveButton = nullptr;
  AppBarIconButton* m_generatorButton = nullptr;
  AppBarIconButton* m_scanButton = nullptr;
  CircularProgress* m_scanSpinner = nullptr;
  AppBarIconButton* m_excelButton = nullptr;
  AppBarIconButton* m_printButton = nullptr;
  AppBarIconButton* m_teacherPrintButton = nullptr;
  CircularProgress* m_exportSpinner = nullptr;
};
