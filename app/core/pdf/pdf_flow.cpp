/*
 * Lays content down a page by moving one cursor, m_y, from the top margin towards the bottom one.
 * The drawing methods write at m_y and then advance it by the height they used, while newPage puts
 * it back at the top margin. Paragraphs measure their lines and cut the text where the page is
 * full; tables measure a row first, break if needed, and then let tableRow draw it.
 */
#include "core/pdf/pdf_flow.h"

#include <numeric>

PdfFlow::PdfFlow(PdfDocument& document, QSizeF pageSize, QMarginsF margins)
    : m_document(document), m_pageSize(pageSize), m_margins(margins) {
  newPage();
}

// The height is held at zero because m_y can lie below the bottom margin, after a line or a table
// row taller than the page.
QRectF PdfFlow::remaining() const {
  return QRectF(m_margins.left(), m_y, width(), std::max(0.0, bottom() - m_y));
}

double PdfFlow::width() const {
  return m_pageSize.width() - m_margins.left() - m_margins.right();
}

double PdfFlow::bottom() const {
  return m_pageSize.height() - m_margins.bottom();
}

bool PdfFlow::atTop() const {
  return m_y <= m_margins.top();
}

void PdfFlow::newPage() {
  m_document.addPage(m_pageSize);
  m_y = m_margins.top();
  // The cursor is reset before the callback runs, so the callback can draw through the flow, and
  // content starts wherever it leaves m_y. The index counts from 0.
  if (m_decorate) m_decorate(*this, m_document.pageCount() - 1);
}

void PdfFlow::onNewPage(std::function<void(PdfFlow&, int)> decorate) {
  m_decorate = std::move(decorate);
}

void PdfFlow::reserve(double height) {
  // With bottom() at 800 and m_y at 780, a height of 30 gives 810 and starts a page. On a fresh
  // page nothing happens, however large the height, since another page would offer no more room.
  if (!atTop() && m_y + height > bottom()) newPage();
}

void PdfFlow::paragraph(const QString& text, const PdfTextStyle& style, Qt::Alignment alignment,
                        double lineSpacing) {
  const PdfTextOptions options{alignment | Qt::AlignTop, true, 0, 0, lineSpacing};
  QString rest = text;
  // Empty text draws nothing and leaves the cursor alone. Each pass lays out only what is still
  // unprinted.
  while (!rest.isEmpty()) {
    const std::vector<PdfDocument::Line> lines = m_document.textLines(rest, style, width(), lineSpacing);
    // The lines that fit on this page; a fresh page takes at least one, however tall.
    size_t fit = 0;
    while (fit < lines.size() && m_y + lines[fit].bottom <= bottom() + 0.01) ++fit;
    if (fit == 0 && atTop()) fit = 1;
    if (fit == 0) {
      newPage();
      continue;
    }
    // The start of the first line that does not fit is where the text is cut: with lines starting
    // at 0, 40 and 80 and two of them fitting, the first 80 characters are drawn and the rest goes
    // round again.
    const qsizetype end = fit < lines.size() ? lines[fit].start : rest.size();
    const double height = lines[fit - 1].bottom;
    m_document.drawText(QRectF(m_margins.left(), m_y, width(), height), rest.left(end), style, options);
    m_y += height;
    rest = rest.mid(end);
    if (!rest.isEmpty()) newPage();
  }
}

void PdfFlow::space(double points) {
  // Space stops at the bottom margin and never starts a page; the next piece of content does that.
  m_y = std::min(m_y + points, bottom());
}

void PdfFlow::rule(const PdfStroke& stroke) {
  reserve(stroke.width);
  // The line runs through the middle of its own thickness, so the ink fills exactly the band the
  // cursor then skips.
  m_document.drawLine({m_margins.left(), m_y + stroke.width / 2},
                      {m_margins.left() + width(), m_y + stroke.width / 2}, stroke);
  m_y += stroke.width;
}

void PdfFlow::add(const PdfBlock& block) {
  if (block) block(*this);
}

// Draws at the cursor without asking whether the row fits, so the caller breaks the page first.
// `body` is the row's index in table.rows; the header passes none and so never reaches
// cellStyleAt.
void PdfFlow::tableRow(const PdfTable& table, const QStringList& cells, const std::vector<double>& widths,
                       const PdfTextStyle& style, std::optional<QColor> fill, std::optional<size_t> body) {
  const auto styleOf = [&](size_t c) {
    if (body && table.cellStyleAt) {
      if (std::optional<PdfTextStyle> own = table.cellStyleAt(*body, c)) return *own;
    }
    return style;
  };
  double height = 0;
  for (size_t c = 0; c < widths.size(); ++c) {
    // A row with fewer cells than columns is filled up with empty ones; surplus cells are ignored.
    const QString text = c < size_t(cells.size()) ? cells[c] : QString();
    height =
        std::max(height, m_document.measureText(text, styleOf(c), widths[c] - 2 * table.padding).height());
  }
  height += 2 * table.padding;
  double x = m_margins.left();
  const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
  // The fill is painted first, or it would cover the text and the grid.
  if (fill) m_document.drawBox(QRectF(x, m_y, total, height), {fill, std::nullopt, 0});
  for (size_t c = 0; c < widths.size(); ++c) {
    const QString text = c < size_t(cells.size()) ? cells[c] : QString();
    const QRectF cell(x, m_y, widths[c], height);
    if (!text.isEmpty()) {
      m_document.drawText(cell.adjusted(table.padding, table.padding, -table.padding, -table.padding), text,
                          styleOf(c), {table.columns[c].alignment | Qt::AlignTop});
    }
    if (table.grid.width > 0) m_document.drawBox(cell, {std::nullopt, table.grid, 0});
    x += widths[c];
  }
  m_y += height;
}

void PdfFlow::table(const PdfTable& table) {
  if (table.columns.empty()) return;
  double flex = 0;
  for (const auto& column : table.columns) flex += std::max(0.0, column.flex);
  std::vector<double> widths;
  for (const auto& column : table.columns) {
    // Flex values 1, 1 and 3 on a width of 500 give 100, 100 and 300. A negative flex counts as 0,
    // and when no column has a positive one the width is shared equally.
    widths.push_back(flex > 0 ? width() * std::max(0.0, column.flex) / flex : width() / table.columns.size());
  }
  QStringList headers;
  for (const auto& column : table.columns) headers << column.header;
  auto rowHeight = [&](const QStringList& cells, const PdfTextStyle& style) {
    double h = 0;
    for (size_t c = 0; c < widths.size(); ++c) {
      const QString text = c < size_t(cells.size()) ? cells[c] : QString();
      h = std::max(h, m_document.measureText(text, style, widths[c] - 2 * table.padding).height());
    }
    return h + 2 * table.padding;
  };
  const double headerHeight = rowHeight(headers, table.headerStyle);
  // The header never stands alone at the foot of a page.
  reserve(headerHeight + (table.rows.empty() ? 0 : rowHeight(table.rows.front(), table.cellStyle)));
  tableRow(table, headers, widths, table.headerStyle, table.headerFill);
  for (size_t r = 0; r < table.rows.size(); ++r) {
    const double h = rowHeight(table.rows[r], table.cellStyle);
    // A row is never split: one taller than a page is drawn on a new page and runs past the bottom
    // margin.
    if (m_y + h > bottom()) {
      newPage();
      if (table.repeatHeader) tableRow(table, headers, widths, table.headerStyle, table.headerFill);
    }
    // The second, fourth and further even rows get the stripe. The count follows the row index, so
    // it carries on across page breaks.
    tableRow(table, table.rows[r], widths, table.cellStyle, r % 2 == 1 ? table.stripeFill : std::nullopt, r);
  }
}
