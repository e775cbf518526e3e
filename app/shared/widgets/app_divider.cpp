/*
 * Paints a fixed one-pixel-high strip, resolving its stored colour role on each paint.
 */
#include "shared/widgets/app_divider.h"

#include <QPainter>

AppDivider::AppDivider(QRgb color, QWidget* parent) : QWidget(parent), m_color(color) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AppDivider::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), AppColors::color(m_color));
}
