/*
 * Paints a filled circle centred in the button, with a border and an optional cell behind it that
 * depend on the selection. A click runs the action and leaves the selection as it is; the owner
 * changes it through setSelected, which repaints.
 */
#include "shared/widgets/color_swatch.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>

ColorSwatch::ColorSwatch(QRgb color, std::function<void()> action, Style style, QWidget* parent)
    : QAbstractButton(parent), m_color(color), m_style(style) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setAccessibleName(QColor::fromRgba(color).name(QColor::HexArgb));
  connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
}

void ColorSwatch::setSelected(bool selected) {
  if (m_selected == selected) return;
  m_selected = selected;
  update();
}

QSize ColorSwatch::sizeHint() const {
  const int side = qCeil(m_style.diameter);
  // The box sizes can only enlarge the button: a diameter of 22 with a box height of 32 gives 22
  // by 32.
  return {std::max(side, qCeil(m_style.boxWidth)), std::max(side, qCeil(m_style.boxHeight))};
}

void ColorSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (m_selected && qAlpha(m_style.selectedWash) > 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(m_style.selectedWash));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
  }
  const qreal border = borderWidth();
  const qreal side = std::min<qreal>({static_cast<qreal>(width()), static_cast<qreal>(height()), m_style.diameter});
  // The pen is centred on the outline, so the circle shrinks by one border width to stay inside: a
  // side of 22 with a border of 2 gives a circle of 20, starting 1 pixel in.
  const QRectF circle(QPointF((width() - side) / 2 + border / 2, (height() - side) / 2 + border / 2),
                      QSizeF(side - border, side - border));
  // A QPen of width 0 still draws a one-pixel line, so no border needs NoPen.
  painter.setPen(border > 0 ? QPen(QColor::fromRgba(borderColor()), border) : QPen(Qt::NoPen));
  painter.setBrush(QColor::fromRgba(m_color));
  painter.drawEllipse(circle);
}
