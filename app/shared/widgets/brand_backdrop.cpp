/*
 * Fills a rectangle with one of four brand backgrounds, with square or rounded corners. The static
 * paint draws from its arguments alone, so another widget can use it without creating a backdrop;
 * the widget itself passes its full area, style and radius, and lays its content edge to edge on
 * top.
 */
#include "shared/widgets/brand_backdrop.h"

#include "core/theme/app_tokens.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

BrandBackdrop::BrandBackdrop(BackdropStyle style, QWidget* content, QWidget* parent)
    : QWidget(parent), m_style(style) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (content) layout->addWidget(content);
}

void BrandBackdrop::setRadius(qreal radius) {
  m_radius = radius;
  // The radius affects painting only, so a repaint is enough and the layout stays as it is.
  update();
}

void BrandBackdrop::paint(QPainter& painter, const QRect& rect, BackdropStyle style, qreal radius) {
  QBrush brush;
  switch (style) {
    case BackdropStyle::night: {
      QLinearGradient g(rect.topLeft(), rect.bottomRight());
      g.setColorAt(0, AppColors::color(AppColors::brandNight));
      g.setColorAt(0.5, AppColors::color(AppColors::brandNightMid));
      g.setColorAt(1, AppColors::color(AppColors::primary));
      brush = g;
      break;
    }
    case BackdropStyle::sky: {
      QLinearGradient g(rect.topLeft(), rect.bottomLeft());
      g.setColorAt(0.0, AppColors::color(AppColors::brandDeep));
      g.setColorAt(0.5, AppColors::color(AppColors::primary));
      g.setColorAt(1.0, AppColors::color(AppColors::brandSky));
      brush = g;
      break;
    }
    case BackdropStyle::console: {
      QLinearGradient g(rect.topLeft(), rect.bottomRight());
      g.setColorAt(0, AppColors::color(AppColors::consoleSurface));
      g.setColorAt(1, AppColors::color(AppColors::primary));
      brush = g;
      break;
    }
    case BackdropStyle::navy: brush = AppColors::color(AppColors::darkPage); break;
  }
  if (radius <= 0) {
    painter.fillRect(rect, brush);
    return;
  }
  // Only this branch changes the painter's pen, brush and hints, so only it saves and restores
  // them. The corners outside the curve are left unpainted.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(brush);
  painter.drawRoundedRect(QRectF(rect), radius, radius);
  painter.restore();
}

void BrandBackdrop::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, rect(), m_style, m_radius);
}
