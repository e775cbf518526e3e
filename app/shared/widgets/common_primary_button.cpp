/*
 * Paints the button in layers from back to front: shadow, surface, hover or press tint, focus
 * ring, then the content. Whether there is an action decides both the strength of the surface
 * colour and the shadow, while the base class supplies the state, the geometry and the content.
 */
#include "shared/widgets/common_primary_button.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/brand_paint.h"

#include <QPainter>

CommonPrimaryButton::CommonPrimaryButton(BiText label, std::function<void()> action, ButtonOptions options,
                                         QWidget* parent)
    : ActionButton(std::move(label), std::move(action), std::move(options), parent) {}

QColor CommonPrimaryButton::surfaceColor() const {
  const QColor tone = toneColor();
  return hasAction() ? tone : BrandPaint::withOpacity(tone, 0.45);
}

void CommonPrimaryButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = buttonRect();
  const qreal radius = AppRadius::m;
  if (isRaised()) BrandPaint::paintShadow(p, box, radius, {BrandPaint::withOpacity(toneColor(), 0.45), 2, 4});
  p.setPen(Qt::NoPen);
  p.setBrush(surfaceColor());
  p.drawRoundedRect(box, radius, radius);
  if (hasAction() && !isLoading()) {
    // Pressed wins over hovered, so the two tints do not add up. While loading or without an
    // action there is no tint, as a tap would do nothing.
    const qreal overlay = isDown() ? 0.12 : (underMouse() ? 0.08 : 0);
    if (overlay > 0) {
      p.setBrush(BrandPaint::withOpacity(AppColors::color(AppColors::onDark), overlay));
      p.drawRoundedRect(box, radius, radius);
    }
  }
  if (hasFocus()) {
    p.setPen(QPen(BrandPaint::withOpacity(AppColors::color(AppColors::onDark), 0.7), 2));
    p.setBrush(Qt::NoBrush);
    // The ring lies 3 pixels inside the edge, and its radius shrinks by as much to keep the
    // corners concentric.
    p.drawRoundedRect(box.adjusted(3, 3, -3, -3), radius - 3, radius - 3);
  }
  paintContent(p, box, AppColors::color(AppColors::onDark));
}
