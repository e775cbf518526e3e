/*
 * Draws a single icon, sized by a fixed option or by the display scale, optionally on a tinted
 * rounded square. The glyph size comes from glyphSize() and the colour of both glyph and badge
 * from _color(), so the parts stay matched however they were configured.
 */
#include "shared/widgets/app_icon_view.h"

#include "core/ui/ui_scale.h"
#include "shared/widgets/brand_paint.h"
#include "core/ui/window_resize_watcher.h"

#include <QPainter>

AppIconView::AppIconView(AppIcon icon, Options options, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_options(options) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TranslucentBackground);
  // A fixed size does not depend on the window, so only a view that follows the scale registers
  // here.
  if (m_options.size <= 0) WindowResizeWatcher::relayoutOnResize(this);
}

AppIconView::AppIconView(AppIcon icon, QColor color, Options options, QWidget* parent)
    : AppIconView(icon, options, parent) {
  m_ownColor = std::move(color);
}

QColor AppIconView::_color() const {
  return m_ownColor.value_or(AppColors::color(m_options.color));
}

qreal AppIconView::glyphSize() const {
  return m_options.size > 0 ? m_options.size : UiScale::iconSize(this) + m_options.grow;
}

QSize AppIconView::sizeHint() const {
  // With a badge of 40 and a glyph of 24 the widget is 40 by 40; without the badge it is 24 by 24.
  const int s = qRound(m_options.badge > 0 ? m_options.badge : glyphSize());
  return {s, s};
}

void AppIconView::setIcon(AppIcon icon) {
  m_icon = icon;
  update();
}

void AppIconView::setColor(QRgb color) {
  m_options.color = color;
  // An own colour wins over the role in _color(), so it is dropped or the new role would not show.
  m_ownColor.reset();
  update();
}

void AppIconView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (m_options.badge > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(BrandPaint::withOpacity(_color(), 0.12));
    p.drawRoundedRect(QRectF(rect()), AppRadius::l, AppRadius::l);
  }
  m_icon.paint(p, rect(), glyphSize(), _color());
}
