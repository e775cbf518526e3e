#include "shared/widgets/common_secondary_button.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/brand_paint.h"

#include <QPainter>

namespace {
ButtonOptions withoutLoading(ButtonOptions options) {
  options.loading = false;
  return options;
}
}  // namespace

CommonSecondaryButton::CommonSecondaryButton(BiText label, std::function<void()> action,
                                             ButtonOptions options, QWidget* parent)
    : ActionButton(std::move(label), std::move(action), withoutLoading(std::move(options)), parent) {
  // Looks the same without an action: it stays enabled and the tap runs nothing.
  setEnabled(true);
}

QFont CommonSecondaryButton::labelFont() const {
  return AppFonts::font(this, AppType::button.weighted(600));
}

void CommonSecondaryButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor tone = toneColor();
  const qreal radius = AppRadius::m;
  const QRectF box = buttonRect().adjusted(1, 1, -1, -1);
  p.setPen(QPen(tone, 2));
  p.setBrush(AppColors::color(AppColors::surface));
  p.drawRoundedRect(box, radius, radius);
  const qreal overlay = hasAction() ? (isDown() ? 0.12 : (underMouse() ? 0.06 : 0)) : 0;
  if (overlay > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(BrandPaint::withOpacity(tone, overlay));
    p.drawRoundedRect(box, radius, radius);
  }
  if (hasFocus()) {
    p.setPen(QPen(BrandPaint::withOpacity(tone, 0.5), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(3, 3, -3, -3), radius - 3, radius - 3);
  }
  // The label is laid out in the whole button: the outline's inset must not cut it.
  paintContent(p, buttonRect(), tone);
}
