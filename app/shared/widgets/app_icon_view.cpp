#include "shared/widgets/app_icon_view.h"

#include <QPainter>

AppIconView::AppIconView(AppIcon icon, qreal size, QRgb color, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_size(size), m_color(color) {
  setFixedSize(qRound(size), qRound(size));
  setAttribute(Qt::WA_TranslucentBackground);
}

void AppIconView::setIcon(AppIcon icon) {
  m_icon = icon;
  update();
}

void AppIconView::setColor(QRgb color) {
  m_color = color;
  update();
}

void AppIconView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  m_icon.paint(p, rect(), m_size, AppColors::color(m_color));
}
