#pragma once

#include "core/attendance/attendance_register.h"
#include "core/school_context/domain/school.h"

#include <QList>
#include <QWidget>

#include <optional>

class AppIconView;
class AppText;
class AttendanceRegisterGrid;
class ChoiceChip;
class QStackedWidget;
class SelectBox;
class TextField;
namespace kit {
class ProviderContainer;
}

// One class's month as the paper attendance register: the school's title block, the class and month
// controls, filters, the legend and the grid of marks with each student's tallies. Taps step a cell;
// Ctrl+P and Ctrl+A mark today's column present or absent. Prints and saves the month as a spreadsheet.
class PhysicalAttendanceRegisterPage : public QWidget {
  Q_OBJECT
 public:
  enum class _StatusFilter { all, present, absent, leave };
  enum class _GenderFilter { all, boys, girls };

  explicit PhysicalAttendanceRegisterPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The rows the grid shows, in roster order.
  QList<Student> _visibleStudents() const;
  void setSearchText(const QString& text);
  void setStatusFilter(_StatusFilter filter);
  void setGenderFilter(_GenderFilter filter);
  void chooseClass(const QString& className);
  void stepMonth(int by);
  // Ctrl+P and Ctrl+A: today's column, only in the current month.
  void markToday(AttendanceStatus status);
  void printOrShare();
  void exportExcel();

  AttendanceRegisterGrid* grid() const { return m_grid; }
  AppText* emptyText() const { return m_empty; }
  AppText* schoolTitle() const { return m_title; }
  AppText* headerFields() const { return m_fields; }
  bool isBusy() const { return m_busy; }

 private:
  void _render();
  void _renderFilters();
  void _setBusy(bool busy);
  std::optional<int> _todayDay() const;
  std::optional<School> _school() const;
  void _loadSchool();
  AttendanceRegisterNotifier& _notifier() const;

  kit::ProviderContainer& m_container;
  QString m_search;
  _StatusFilter m_status = _StatusFilter::all;
  _GenderFilter m_gender = _GenderFilter::all;
  bool m_busy = false;
  std::optional<School> m_fetchedSchool;

  AppText* m_title = nullptr;
  AppText* m_fields = nullptr;
  SelectBox* m_picker = nullptr;
  AppText* m_monthLabel = nullptr;
  AppIconView* m_keys = nullptr;
  TextField* m_searchField = nullptr;
  QList<ChoiceChip*> m_genderChips;
  QList<ChoiceChip*> m_statusChips;
  QWidget* m_excel = nullptr;
  QWidget* m_print = nullptr;
  QWidget* m_spinner = nullptr;
  QStackedWidget* m_body = nullptr;
  AttendanceRegisterGrid* m_grid = nullptr;
  AppText* m_empty = nullptr;
};
