#include "shared/widgets/common_primary_button.h"

#include "shared/widgets/brand_colors.h"
#include "shared/widgets/brand_paint.h"

#include <QPainter>

CommonPrimaryButton::CommonPrimaryButton(BiText label, std::function<void()> action, bool loading,
                                         bool fullWidth, std::optional<AppIcon> icon, QWidget* parent)
    : ActionButton(std::move(label), std::move(action), loading, fullWidth, icon, parent) {}

QColor CommonPrimaryButton::surfaceColor() const {
  const QColor blue = BrandColors::c(BrandColors::blue);
  return hasAction() ? blue : BrandPaint::withOpacity(blue, 0.45);
}

void CommonPrimaryButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = buttonRect();
  if (isRaised()) {
    BrandPaint::paintShadow(p, box, 12,
                            {BrandPaint::withOpacity(BrandColors::c(BrandColors::blue), 0.45), 2, 4});
  }
  p.setPen(Qt::NoPen);
  p.setBrush(surfaceColor());
  p.drawRoundedRect(box, 12, 12);
  if (hasAction() && !isLoading()) {
    const qreal overlay = isDown() ? 0.12 : (underMouse() ? 0.08 : 0);
    if (overlay > 0) {
      p.setBrush(BrandPaint::withOpacity(Qt::white, overlay));
      p.drawRoundedRect(box, 12, 12);
    }
  }
  if (hasFocus()) {
    p.setPen(QPen(BrandPaint::withOpacity(Qt::white, 0.7), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(3, 3, -3, -3), 9, 9);
  }
  paintContent(p, box, Qt::white);
}
