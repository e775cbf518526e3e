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
