/*
 * Draws a round icon button on top of QAbstractButton, which supplies the clicks; the stored style
 * sets both the widget's fixed size and what is painted.
 */
#include "features/online_class/presentation/player_icon_button.h"

#include "core/theme/app_tokens.h"

#include <QPainter>

PlayerIconButton::PlayerIconButton(AppIcon icon, QString tooltip, std::function<void()> action, Style style,
                                   QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_style(style) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setToolTip(tooltip);
  setAccessibleName(tooltip);
  setFixedSize(sizeHint());
  // An empty action is not connected, because calling an empty std::function would throw.
  if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void PlayerIconButton::setIcon(AppIcon icon) {
  if (icon == m_icon) return;
  m_icon = icon;
  update();
}

void PlayerIconButton::setStyle(const Style& style) {
  m_style = style;
  setFixedSize(sizeHint());
  update();
}

void PlayerIconButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // One pixel in on each side keeps the smoothed edge inside the widget: a 44 box gives a 42
  // circle.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  if (qAlpha(m_style.fill) > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::color(m_style.fill));
    p.drawEllipse(box);
  } else if (underMouse()) {
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::color(AppColors::onDarkHover));
    p.drawEllipse(box);
  }
  m_icon.paint(p, box, m_style.iconSize, AppColors::color(m_style.iconColor));
}
