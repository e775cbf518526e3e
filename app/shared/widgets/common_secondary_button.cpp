#include "shared/widgets/common_secondary_button.h"

#include "core/theme/app_colors.h"
#include "core/ui/ui_scale.h"
#include "shared/widgets/brand_paint.h"

#include <QPainter>

CommonSecondaryButton::CommonSecondaryButton(BiText label, std::function<void()> action, bool fullWidth,
                                             std::optional<AppIcon> icon, QWidget* parent)
    : ActionButton(std::move(label), std::move(action), false, fullWidth, icon, parent) {
  // Looks the same without an action: it stays enabled and the tap runs nothing.
  setEnabled(true);
}

QFont CommonSecondaryButton::labelFont() const {
  return BrandPaint::font(this, UiScale::fontSize(this, 15), 600);
}

void CommonSecondaryButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor primary = AppColors::color(AppColors::primary);
  const QRectF box = buttonRect().adjusted(1, 1, -1, -1);
  p.setPen(QPen(primary, 2));
  p.setBrush(AppColors::color(AppColors::surface));
  p.drawRoundedRect(box, 12, 12);
  const qreal overlay = hasAction() ? (isDown() ? 0.12 : (underMouse() ? 0.06 : 0)) : 0;
  if (overlay > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(BrandPaint::withOpacity(primary, overlay));
    p.drawRoundedRect(box, 12, 12);
  }
  if (hasFocus()) {
    p.setPen(QPen(BrandPaint::withOpacity(primary, 0.5), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(3, 3, -3, -3), 9, 9);
  }
  paintContent(p, box, primary);
}
