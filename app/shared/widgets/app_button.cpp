#include "shared/widgets/app_button.h"

#include "core/theme/app_colors.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"

#include <QHBoxLayout>
#include <QPainter>

AppButton::AppButton(BiText label, std::function<void()> action, bool loading, bool fullWidth,
                     AppButtonVariant variant, std::optional<AppIcon> icon, QWidget* parent)
    : QWidget(parent), m_variant(variant) {
  switch (variant) {
    case AppButtonVariant::filled:
      m_button = new CommonPrimaryButton(std::move(label), std::move(action), loading, fullWidth, icon, this);
      break;
    case AppButtonVariant::outlined:
      m_button = new CommonSecondaryButton(std::move(label), std::move(action), fullWidth, icon, this);
      break;
    case AppButtonVariant::text:
      m_button = new AppTextButton(std::move(label), std::move(action), loading, fullWidth, icon, this);
      break;
  }
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_button);
  setSizePolicy(m_button->sizePolicy());
  setFocusProxy(m_button);
}

AppTextButton::AppTextButton(BiText label, std::function<void()> action, bool loading, bool fullWidth,
                             std::optional<AppIcon> icon, QWidget* parent)
    : ActionButton(std::move(label), std::move(action), loading, fullWidth, icon, parent) {}

QFont AppTextButton::labelFont() const {
  return BrandPaint::font(this, 15, 600);
}

void AppTextButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = buttonRect();
  const QColor primary = AppColors::color(AppColors::primary);
  const QColor ink = isEnabled() ? primary : AppColors::color(AppColors::disabledText);
  const qreal overlay = isEnabled() && !isLoading() ? (isDown() ? 0.12 : (underMouse() ? 0.08 : 0)) : 0;
  if (overlay > 0 || hasFocus()) {
    p.setPen(Qt::NoPen);
    p.setBrush(BrandPaint::withOpacity(primary, qMax(overlay, 0.1)));
    p.drawRoundedRect(box, 12, 12);
  }
  paintContent(p, box, ink);
}
