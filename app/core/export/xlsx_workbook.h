#pragma once

#include <QString>
#include <QVariant>

#include <map>
#include <utility>
#include <vector>

// One sheet of a workbook: cells by 0-based (row, column), each a number (double) or a text (QString).
class XlsxSheet {
 public:
  explicit XlsxSheet(QString name) : m_name(std::move(name)) {}

  const QString& name() const { return m_name; }
  // An invalid QVariant clears the cell.
  void setCell(int row, int column, const QVariant& value);
  // Invalid when the cell is empty.
  QVariant cell(int row, int column) const;
  const std::map<std::pair<int, int>, QVariant>& cells() const { return m_cells; }
  bool isEmpty() const { return m_cells.empty(); }
  int rowCount() const;
  int columnCount() const;
  // The sheet as rows of equal length, empty cells invalid.
  std::vector<QVariantList> rows() const;

 private:
  QString m_name;
  std::map<std::pair<int, int>, QVariant> m_cells;
};

// Sheets in workbook order.
class XlsxWorkbook {
 public:
  std::vector<XlsxSheet>& sheets() { return m_sheets; }
  const std::vector<XlsxSheet>& sheets() const { return m_sheets; }
  // The sheet of that name, added at the end when there is none.
  XlsxSheet& sheet(const QString& name);
  const XlsxSheet* find(const QString& name) const;

 private:
  std::vector<XlsxSheet> m_sheets;
};

// "A1" for (0, 0), "AB12" for (11, 27).
QString xlsxCellReference(int row, int column);
