#pragma once

#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"
#include "features/fees_management/data/fee_receipt_pdf_service.h"

#include <QSizeF>
#include <QStringList>

#include <algorithm>

// Draws a receipt top to bottom in one column within 32-point margins; `_row` is an amount line.
class ReceiptColumn {
 public:
  static constexpr double kReceiptMargin = 32;

  ReceiptColumn(PdfDocument& pdf, QSizeF page)
      : m_pdf(pdf), m_page(page), m_width(page.width() - 2 * kReceiptMargin), m_y(kReceiptMargin) {}

  void text(const QString& text, const PdfTextStyle& style, Qt::Alignment align = Qt::AlignLeft) {
    m_y += m_pdf.drawText(QRectF(kReceiptMargin, m_y, m_width, 0), text, style, {.alignment = align | Qt::AlignTop});
  }
  void gap(double points) { m_y += points; }
  void rule() {
    m_y += 4;
    m_pdf.drawLine({kReceiptMargin, m_y}, {kReceiptMargin + m_width, m_y});
    m_y += 4;
  }
  void _row(const QString& label, qint64 paise, bool bold = false) {
    const PdfTextStyle style = PdfFontService::textStyle(bold);
    m_y += 2;
    const QRectF box(kReceiptMargin, m_y, m_width, 0);
    const double height = m_pdf.drawText(box, label, style, {.alignment = Qt::AlignLeft | Qt::AlignTop});
    m_pdf.drawText(box, FeeReceiptPdfService::amountText(paise), style,
                   {.alignment = Qt::AlignRight | Qt::AlignTop, .wrap = false});
    m_y += height + 2;
  }
  // The lines that stand at the foot of the page, whatever is above them, with `below` points kept
  // free under them.
  void foot(const QStringList& lines, const PdfTextStyle& style, double below = 0) {
    double height = 0;
    for (const QString& line : lines) height += m_pdf.measureText(line, style, m_width).height();
    m_y = std::max(m_y, m_page.height() - kReceiptMargin - height - below);
    for (const QString& line : lines) text(line, style);
  }

 private:
  PdfDocument& m_pdf;
  QSizeF m_page;
  double m_width;
  double m_y;
};
