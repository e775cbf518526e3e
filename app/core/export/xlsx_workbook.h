#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

#include <map>
#include <optional>
#include <utility>
#include <vector>

// How a cell looks. The default is a spreadsheet's plain cell.
struct XlsxCellFormat {
  bool bold = false;
  std::optional<double> fontSize;  // points
  std::optional<QRgb> fontColor;   // opaque colours; the alpha is not written
  std::optional<QRgb> fill;        // a solid background
  bool centred = false;            // horizontally

  bool isPlain() const { return *this == XlsxCellFormat{}; }
  bool operator==(const XlsxCellFormat&) const = default;
};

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

  // A cell's look, kept apart from its value: a formatted cell may be empty. A plain format clears it.
  void setFormat(int row, int column, const XlsxCellFormat& format);
  XlsxCellFormat format(int row, int column) const;
  const std::map<std::pair<int, int>, XlsxCellFormat>& formats() const { return m_formats; }
  // A column's width in characters of the default font; none leaves the spreadsheet's default.
  void setColumnWidth(int column, std::optional<double> characters);
  std::optional<double> columnWidth(int column) const;
  const std::map<int, double>& columnWidths() const { return m_widths; }
  // A row's height in points; none leaves the default.
  void setRowHeight(int row, std::optional<double> points);
  const std::map<int, double>& rowHeights() const { return m_heights; }

  // Cells joined into one, the first cell's value and look shown across them.
  struct Merge {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
    bool operator==(const Merge&) const = default;
  };
  void merge(const Merge& range) { m_merges.push_back(range); }
  const std::vector<Merge>& merges() const { return m_merges; }

 private:
  QString m_name;
  std::map<std::pair<int, int>, QVariant> m_cells;
  std::map<std::pair<int, int>, XlsxCellFormat> m_formats;
  std::map<int, double> m_widths;
  std::map<int, double> m_heights;
  std::vector<Merge> m_merges;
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
