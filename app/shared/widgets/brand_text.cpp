/*
 * Lays out and paints one text in a font that is asked for again at each measurement, so no font
 * or line break is cached. linesFor() is the single source of the lines: heightForWidth() counts
 * them and paintEvent() draws them, which keeps the reserved height and the painted text in step.
 * A text limited to one line has a fixed height, while a longer limit makes the height depend on
 * the width.
 */
#include "shared/widgets/brand_text.h"

#include "core/theme/app_fonts.h"
#include "shared/widgets/brand_paint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

BrandText::BrandText(BiText text, FontFor font, QColor color, int maxLines, qreal lineHeight, QWidget* parent)
    : QWidget(parent),
      m_text(std::move(text)),
      m_font(std::move(font)),
      m_color(std::move(color)),
      m_maxLines(qMax(1, maxLines)),
      m_lineHeight(lineHeight) {
  setSizePolicy(QSizePolicy::Preferred, m_maxLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  setAttribute(Qt::WA_TranslucentBackground);
  BiText::followLanguage(this);
}

// The role is captured by value and turned into a font on each call, so the font can differ from
// one layout to the next.
BrandText::BrandText(BiText text, AppTypeRole role, QColor color, int maxLines, qreal lineHeight,
                     QWidget* parent)
    : BrandText(
          std::move(text), [role](const QWidget* w) { return AppFonts::font(w, role); }, std::move(color),
          maxLines, lineHeight, parent) {}

void BrandText::setText(BiText text) {
  // An equal text returns early and spares the parent a new layout.
  if (text == m_text) return;
  m_text = std::move(text);
  updateGeometry();
  update();
}

void BrandText::setAlignment(Qt::Alignment align) {
  m_align = align;
  update();
}

qreal BrandText::lineHeight() const {
  const QFont f = m_font(this);
  const QFontMetricsF fm(f);
  // A line height factor sets the line box; Devanagari marks need at least the font's own height.
  return m_lineHeight > 0 ? qMax(f.pixelSize() * m_lineHeight, fm.ascent() + fm.descent()) : fm.height();
}

QStringList BrandText::linesFor(int width) const {
  const QString t = m_text.text();
  if (m_maxLines == 1) return {QFontMetricsF(m_font(this)).elidedText(t, Qt::ElideRight, width)};
  return BrandPaint::wrapLines(t, m_font(this), width, m_maxLines);
}

QSize BrandText::sizeHint() const {
  const QFont font = m_font(this);
  const QString text = m_text.text();
  // The width the wrapping layout needs: for some Devanagari words (उपस्थिति) the shaped line is wider
  // than the metrics' advance, and a title given only the advance broke onto two lines.
  QTextLayout layout(text, font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  qreal natural = 0;
  if (line.isValid()) {
    // A line this wide does not wrap, so the natural width is that of the unbroken text.
    line.setLineWidth(1e6);
    natural = line.naturalTextWidth();
  }
  layout.endLayout();
  // The larger of the two widths is rounded up and given one spare pixel, so that rounding cannot
  // cut or wrap a text shown at its own hint.
  const int w =
      static_cast<int>(std::ceil(std::max(QFontMetricsF(font).horizontalAdvance(text), natural))) + 1;
  return {w, m_maxLines > 1 ? heightForWidth(w) : static_cast<int>(std::ceil(lineHeight()))};
}

QSize BrandText::minimumSizeHint() const {
  const int h = static_cast<int>(std::ceil(lineHeight()));
  // The text may shrink to two line heights: with a line height of 20, a 300 px text can go down
  // to 40 by 20.
  return {qMin(sizeHint().width(), h * 2), h};
}

int BrandText::heightForWidth(int width) const {
  // At least one line is counted, so an empty text keeps its height.
  const int n = qMax(1, static_cast<int>(linesFor(width).size()));
  return static_cast<int>(std::ceil(n * lineHeight()));
}

void BrandText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QFont f = m_font(this);
  const QStringList lines = linesFor(width());
  const qreal lh = lineHeight();
  const qreal total = lh * lines.size();
  // When the lines are taller than the widget, y turns negative and the excess is shared between
  // top and bottom. Without AlignVCenter the text starts at the top.
  qreal y = (m_align & Qt::AlignVCenter) ? (height() - total) / 2 : 0;
  p.setFont(f);
  p.setPen(m_color);
  const Qt::Alignment horizontal = m_align & Qt::AlignHorizontal_Mask;
  for (const QString& line : lines) {
    p.drawText(QRectF(0, y, width(), lh),
               static_cast<int>(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine, line);
    y += lh;
  }
}
