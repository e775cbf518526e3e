/*
 * Stores sheets sparsely and works out their used area. Values, looks, widths and heights sit in
 * separate ordered maps where a missing key means empty or default, so clearing a setting erases
 * its key. Size comes from the values alone: a format on an empty cell does not enlarge the sheet.
 */
#include "core/export/xlsx_workbook.h"

#include <algorithm>

void XlsxSheet::setCell(int row, int column, const QVariant& value) {
  if (row < 0 || column < 0) return;
  if (value.isValid()) {
    const std::pair<int, int> at{row, column};
    // Cells mostly come in order (a reader going through a sheet, a writer filling its rows): a cell
    // after the last one goes at the end without a search of the whole map.
    if (m_cells.empty() || m_cells.rbegin()->first < at) {
      m_cells.emplace_hint(m_cells.end(), at, value);
    } else {
      m_cells.insert_or_assign(at, value);
    }
  } else {
    m_cells.erase({row, column});
  }
}

QVariant XlsxSheet::cell(int row, int column) const {
  auto it = m_cells.find({row, column});
  return it == m_cells.end() ? QVariant() : it->second;
}

int XlsxSheet::rowCount() const {
  return m_cells.empty() ? 0 : m_cells.rbegin()->first.first + 1;
}

int XlsxSheet::columnCount() const {
  int columns = 0;
  // Keys sort by row first, so the last key need not hold the widest column: cells (0, 5) and (1,
  // 0) give 6, though the last key has column 0.
  for (const auto& [at, value] : m_cells) columns = std::max(columns, at.second + 1);
  return columns;
}

std::vector<QVariantList> XlsxSheet::rows() const {
  const int columns = columnCount();
  // Sized in full first so that the indexes below stay in range; a lone cell at (999, 9) makes
  // 1000 rows of 10.
  std::vector<QVariantList> rows(rowCount(), QVariantList(columns));
  for (const auto& [at, value] : m_cells) rows[at.first][at.second] = value;
  return rows;
}

void XlsxSheet::setFormat(int row, int column, const XlsxCellFormat& format) {
  if (row < 0 || column < 0) return;
  if (format.isPlain()) {
    m_formats.erase({row, column});
  } else {
    m_formats[{row, column}] = format;
  }
}

XlsxCellFormat XlsxSheet::format(int row, int column) const {
  auto it = m_formats.find({row, column});
  return it == m_formats.end() ? XlsxCellFormat{} : it->second;
}

void XlsxSheet::setRowHeight(int row, std::optional<double> points) {
  if (row < 0) return;
  if (points) {
    m_heights[row] = *points;
  } else {
    m_heights.erase(row);
  }
}

void XlsxSheet::setColumnWidth(int column, std::optional<double> characters) {
  if (column < 0) return;
  if (characters) {
    m_widths[column] = *characters;
  } else {
    m_widths.erase(column);
  }
}

std::optional<double> XlsxSheet::columnWidth(int column) const {
  auto it = m_widths.find(column);
  return it == m_widths.end() ? std::nullopt : std::optional<double>(it->second);
}

XlsxSheet& XlsxWorkbook::sheet(const QString& name) {
  for (auto& s : m_sheets) {
    if (s.name() == name) return s;
  }
  // Adding a sheet may move the others, so a reference from an earlier call must not be used after
  // this.
  return m_sheets.emplace_back(name);
}

const XlsxSheet* XlsxWorkbook::find(const QString& name) const {
  for (const auto& s : m_sheets) {
    if (s.name() == name) return &s;
  }
  return nullptr;
}

QString xlsxCellReference(int row, int column) {
  QString letters;
  // Letters have no zero digit, hence the c - 1: column 27 starts at c = 28, gives B, then c = 1
  // gives A, so "AB".
  for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
  return letters + QString::number(row + 1);
}
