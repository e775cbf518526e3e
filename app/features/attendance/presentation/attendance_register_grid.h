#pragma once

#include "core/attendance/attendance_register.h"

#include <QAbstractTableModel>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QTableView;

// What the grid shows: the rows that pass the page's filters, the month's marks and which days take taps.
struct AttendanceRegisterGridContent {
  QList<Student> students;
  AttendanceMonthMarks marks;
  int daysInMonth = 31;
  int year = 2025;
  int month = 1;
  std::optional<int> today;    // the shown month is the current one
  std::vector<bool> markable;  // index day - 1
};

// The register as a table: five student columns, one column per day, then P, A, L and %.
class AttendanceRegisterModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kStudentColumns = 5;
  // The colour behind an item (header or cell); none leaves the view's own.
  static constexpr int FillRole = Qt::UserRole + 1;
  static constexpr int BoldRole = Qt::UserRole + 2;

  using QAbstractTableModel::QAbstractTableModel;

  void setContent(AttendanceRegisterGridContent content);
  const AttendanceRegisterGridContent& content() const { return m_content; }
  // The day of a column, or none for the student and tally columns.
  std::optional<int> dayOfColumn(int column) const;
  int columnOfDay(int day) const { return kStudentColumns + day - 1; }
  bool _markable(int day) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  AttendanceRegisterGridContent m_content;
};

// The table with the student columns frozen at the left while the days scroll sideways; both parts
// scroll up and down together. A tap on a cell of a day that takes taps calls `onTap`.
class AttendanceRegisterGrid : public QWidget {
  Q_OBJECT
 public:
  explicit AttendanceRegisterGrid(std::function<void(const Student&, int day)> onTap,
                                  QWidget* parent = nullptr);

  void setContent(AttendanceRegisterGridContent content);
  AttendanceRegisterModel* model() const { return m_model; }
  QTableView* frozenView() const { return m_frozen; }
  QTableView* daysView() const { return m_days; }
  // What a tap on that row and day does (the tests' and the keyboard's way in).
  void tap(int row, int day);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void _sizeColumns();

  std::function<void(const Student&, int)> m_onTap;
  AttendanceRegisterModel* m_model = nullptr;
  QTableView* m_frozen = nullptr;
  QTableView* m_days = nullptr;
};
