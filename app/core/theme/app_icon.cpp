/*
 * Draws an icon as text in the icon font: icon wraps the picture pixmap renders, and pixmap draws
 * through paint, whose null check therefore serves all three.
 */
#include "core/theme/app_icon.h"

#include "core/theme/app_fonts.h"

#include <QPainter>

void AppIcon::paint(QPainter& painter, const QRectF& box, qreal size, const QColor& color) const {
  if (isNull() || size <= 0) return;
  painter.save();
  painter.setFont(AppFonts::iconFont(size));
  painter.setPen(color);
  const char32_t cp[1] = {codepoint};
  painter.drawText(box, Qt::AlignCenter, QString::fromUcs4(cp, 1));
  painter.restore();
}

QPixmap AppIcon::pixmap(int size, const QColor& color, qreal glyphSize, qreal dpr) const {
  QPixmap pm(QSize(size, size) * dpr);
  // Set before the painter opens, so that drawing is in logical units: size 24 at dpr 2 fills 48
  // device pixels.
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  paint(p, QRectF(0, 0, size, size), glyphSize > 0 ? glyphSize : size, color);
  return pm;
}

QIcon AppIcon::icon(int size, const QColor& color, qreal glyphSize, qreal dpr) const {
  return QIcon(pixmap(size, color, glyphSize, dpr));
}
