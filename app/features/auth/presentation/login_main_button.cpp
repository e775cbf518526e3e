/*
 * Draws the button itself on top of the states ActionButton supplies: loading, pressed, hovered
 * and focused. paintEvent works in layers, from shadow and surface through overlay and focus ring
 * to the content, so each later layer lies over the earlier ones.
 */
#include "features/auth/presentation/login_main_button.h"

#include "shared/widgets/brand_paint.h"

#include <QPainter>

LoginMainButton::LoginMainButton(BiText label, std::function<void()> action, QWidget* parent)
    : ActionButton(std::move(label), std::move(action), {.fullWidth = true}, parent) {}

void LoginMainButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = buttonRect();
  const QColor orange = QColor::fromRgba(kColor);
  // Busy reads as disabled: no shadow, a paler surface.
  const bool active = !isLoading();
  if (active) BrandPaint::paintShadow(p, box, 14, {BrandPaint::withOpacity(QColor(0, 0, 0), 0.35), 3, 8});
  p.setPen(Qt::NoPen);
  p.setBrush(active ? orange : BrandPaint::withOpacity(orange, 0.6));
  p.drawRoundedRect(box, 14, 14);
  if (active) {
    // Pressed wins over hovered, so a button held down under the mouse gets 14% white, not 8%.
    const qreal overlay = isDown() ? 0.14 : (underMouse() ? 0.08 : 0);
    if (overlay > 0) {
      p.setBrush(BrandPaint::withOpacity(Qt::white, overlay));
      p.drawRoundedRect(box, 14, 14);
    }
  }
  if (hasFocus()) {
    p.setPen(QPen(BrandPaint::withOpacity(Qt::white, 0.8), 2));
    p.setBrush(Qt::NoBrush);
    // Moved in by 3, the ring takes radius 14 - 3 = 11, which keeps its corners parallel to the
    // surface.
    p.drawRoundedRect(box.adjusted(3, 3, -3, -3), 11, 11);
  }
  paintContent(p, box, Qt::white);
}
