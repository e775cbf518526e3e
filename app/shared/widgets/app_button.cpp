/*
 * Wraps one of three button kinds in a plain widget, so that callers can choose the variant by
 * option, and paints the flat text kind itself. The wrapper adds no look of its own: it passes
 * size policy and focus through to the inner button.
 */
#include "shared/widgets/app_button.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"

#include <QHBoxLayout>
#include <QPainter>

AppButton::AppButton(BiText label, std::function<void()> action, ButtonOptions options, QWidget* parent)
    : QWidget(parent), m_variant(options.variant) {
  // The variant is read from m_variant because each branch moves options away into the button it
  // builds.
  switch (m_variant) {
    case AppButtonVariant::filled:
      m_button = new CommonPrimaryButton(std::move(label), std::move(action), std::move(options), this);
      break;
    case AppButtonVariant::outlined:
      m_button = new CommonSecondaryButton(std::move(label), std::move(action), std::move(options), this);
      break;
    case AppButtonVariant::text:
      m_button = new AppTextButton(std::move(label), std::move(action), std::move(options), this);
      break;
  }
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_button);
  // Copied so that an outer layout stretches or fixes the wrapper just as it would the button
  // inside.
  setSizePolicy(m_button->sizePolicy());
  // Focus given to the wrapper goes on to the real button, which handles the keys.
  setFocusProxy(m_button);
}

AppTextButton::AppTextButton(BiText label, std::function<void()> action, ButtonOptions options,
                             QWidget* parent)
    : ActionButton(std::move(label), std::move(action), std::move(options), parent) {}

QFont AppTextButton::labelFont() const {
  return AppFonts::font(this, AppType::button.weighted(600).textScaleOnly());
}

void AppTextButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = buttonRect();
  const QColor tone = toneColor();
  // A disabled button on a dark background needs its own faint ink, as the ordinary disabled
  // colour is meant for other surfaces.
  const QColor ink = isEnabled()
                         ? tone
                         : (options().tone == ButtonTone::onDark ? AppColors::color(AppColors::onDarkFaint)
                                                                 : AppColors::color(AppColors::disabledText));
  const qreal overlay = isEnabled() && !isLoading() ? (isDown() ? 0.12 : (underMouse() ? 0.08 : 0)) : 0;
  if (overlay > 0 || hasFocus()) {
    p.setPen(Qt::NoPen);
    p.setBrush(BrandPaint::withOpacity(tone, qMax(overlay, 0.1)));
    p.drawRoundedRect(box, AppRadius::m, AppRadius::m);
  }
  paintContent(p, box, ink);
}
