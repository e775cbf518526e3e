#pragma once

#include "core/pdf/pdf_look.h"
#include "core/pdf/pdf_document.h"

#include <QMarginsF>
#include <QStringList>

#include <functional>
#include <vector>

class PdfFlow;

// A piece of flowing content (a heading, a table with its caption, ...) that writes itself into a flow.
using PdfBlock = std::function<void(PdfFlow&)>;

struct PdfTableColumn {
  QString header;
  // Share of the table's width, against the other columns' flex.
  double flex = 1;
  Qt::Alignment alignment = Qt::AlignLeft;
};

struct PdfTable {
  std::vector<PdfTableColumn> columns;
  std::vector<QStringList> rows;
  PdfTextStyle headerStyle;
  PdfTextStyle cellStyle;
  std::optional<QColor> headerFill = QColor::fromRgba(PdfLook::tableHeaderFill);
  std::optional<QColor> stripeFill;
  PdfStroke grid{QColor::fromRgba(PdfLook::tableGrid), 0.5};
  double padding = 4;
  // The header row is drawn again at the top of every page the table continues on.
  bool repeatHeader = true;
  // A body cell's own style (row and column from 0), or none for cellStyle.
  std::function<std::optional<PdfTextStyle>(size_t row, size_t column)> cellStyleAt;
};

// Content laid out top to bottom inside the margins of pages of one size, starting a new page when
// the next piece does not fit: paragraphs break between lines, tables between rows.
class PdfFlow {
 public:
  // Starts the first page at once.
  PdfFlow(PdfDocument& document, QSizeF pageSize, QMarginsF margins);

  PdfDocument& document() { return m_document; }
  // The free area of the current page: from the current position to the bottom margin.
  QRectF remaining() const;
  double width() const;
  double y() const { return m_y; }

  void paragraph(const QString& text, const PdfTextStyle& style, Qt::Alignment alignment = Qt::AlignLeft,
                 double lineSpacing = 0);
  void space(double points);
  void rule(const PdfStroke& stroke = {});
  void table(const PdfTable& table);
  void add(const PdfBlock& block);
  // Makes room for `height` points: starts a new page unless they fit on this one (or the page is fresh).
  void reserve(double height);
  void newPage();
  // Called after every page the flow starts, the first included (headers, footers, watermarks).
  void onNewPage(std::function<void(PdfFlow&, int pageIndex)> decorate);

 private:
  double bottom() const;
  bool atTop() const;
  void tableRow(const PdfTable& table, const QStringList& cells, const std::vector<double>& widths,
                const PdfTextStyle& style, std::optional<QColor> fill,
                std::optional<size_t> body = std::nullopt);

  PdfDocument& m_document;
  QSizeF m_pageSize;
  QMarginsF m_margins;
  double m_y = 0;
  std::function<void(PdfFlow&, int)> m_decorate;
};
