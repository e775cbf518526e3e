/*
 * Draws a full track circle, then an arc over it for the share, then the text on top. The share is
 * clamped to 0 to 1 once, on construction, and painting relies on that range.
 */
#include "shared/widgets/score_ring.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_tokens.h"
#include "core/ui/ui_scale.h"

#include <QPainter>

namespace {
qreal ringDiameter(const QWidget* widget) {
  return UiScale::isSmartBoard(widget) ? 200 : 150;
}
}  // namespace

ScoreRing::ScoreRing(qreal share, QString centre, QColor color, QWidget* parent)
    : QWidget(parent),
      m_share(qBound(0.0, share, 1.0)),
      m_centre(std::move(centre)),
      m_color(std::move(color)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(m_centre);
}

QSize ScoreRing::sizeHint() const {
  const int side = static_cast<int>(ringDiameter(this));
  return {side, side};
}

void ScoreRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal side = std::min(width(), height());
  const qreal stroke = side * 0.09;
  // The pen is centred on its path, so the square is inset by half the stroke: at side 150 the
  // stroke is 13.5 and the inset 6.75.
  const QRectF ring = QRectF((width() - side) / 2, (height() - side) / 2, side, side)
                          .adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(AppColors::color(AppColors::fieldFill), stroke, Qt::SolidLine, Qt::FlatCap));
  p.drawEllipse(ring);
  if (m_share > 0) {
    p.setPen(QPen(m_color, stroke, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree. The arc starts at the top, and the minus sign runs it
    // clockwise: a share of 0.25 spans -1440.
    p.drawArc(ring, 90 * 16, -static_cast<int>(m_share * 360 * 16));
  }
  // The figure's size comes from the ring's, which already follows the display mode.
  p.setFont(AppFonts::font(side * 0.24, 800));
  p.setPen(m_color);
  p.drawText(ring, Qt::AlignCenter, m_centre);
}
