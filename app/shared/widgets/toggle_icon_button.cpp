/*
 * Paints an icon over a round wash that shows the selected, pressed or hovered state, and runs an
 * action on a click. A click does not change the selection: the owner must call setSelected.
 */
#include "shared/widgets/toggle_icon_button.h"

#include "shared/widgets/brand_paint.h"

#include <QPainter>

ToggleIconButton::ToggleIconButton(AppIcon icon, QString tooltip, std::function<void()> action, Style style,
                                   QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_style(style) {
  setToolTip(tooltip);
  setAccessibleName(tooltip);
  setCursor(Qt::PointingHandCursor);
  // Focus comes by the Tab key, so a click does not take it from the widget being worked on.
  setFocusPolicy(Qt::TabFocus);
  connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
}

void ToggleIconButton::setSelected(bool selected) {
  if (m_selected == selected) return;
  m_selected = selected;
  update();
}

QSize ToggleIconButton::sizeHint() const {
  const int side = qRound(m_style.boxSize);
  return {side, side};
}

void ToggleIconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The shorter side keeps the wash a circle, centred when the button is stretched.
  const qreal side = std::min(width(), height());
  const QRectF box(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
  QColor wash = Qt::transparent;
  // The first match wins: a selected button keeps its wash while pressed or hovered, and a press
  // outranks the hover.
  if (m_selected) {
    wash = QColor::fromRgba(m_style.selectedWash);
  } else if (isDown()) {
    wash = BrandPaint::withOpacity(QColor::fromRgba(m_style.idleColor), 0.16);
  } else if (underMouse()) {
    wash = BrandPaint::withOpacity(QColor::fromRgba(m_style.idleColor), 0.08);
  }
  if (wash.alpha() > 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(wash);
    painter.drawEllipse(box);
  }
  m_icon.paint(painter, box, m_style.iconSize, QColor::fromRgba(iconColor()));
}
