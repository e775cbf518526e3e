/*
 * Paints a checkable button as a track and a thumb, working out both from the checked, enabled,
 * focus and hover state at each paint. It keeps no state of its own: QAbstractButton holds the
 * checked flag, and its toggled() signal requests the repaint.
 */
#include "shared/widgets/app_switch.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/brand_paint.h"

#include <QPainter>

namespace {

constexpr qreal kSwitchTrackWidth = 40;
constexpr qreal kSwitchTrackHeight = 16;
constexpr qreal kSwitchThumb = 22;

}  // namespace

AppSwitch::AppSwitch(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  // A click does not move the focus here, so the focus halo is left to keyboard navigation.
  setFocusPolicy(Qt::TabFocus);
  connect(this, &QAbstractButton::toggled, this, [this] { update(); });
}

QSize AppSwitch::sizeHint() const {
  // The height has room for the halo: the 22-pixel thumb plus 8 on either side makes 38.
  return {48, 40};
}

void AppSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = QRectF(rect()).center();
  const QRectF track(centre.x() - kSwitchTrackWidth / 2, centre.y() - kSwitchTrackHeight / 2, kSwitchTrackWidth,
                     kSwitchTrackHeight);
  const bool on = isChecked();
  // A disabled switch swaps only this colour, so it still shows whether it is on.
  const QColor brand = AppColors::color(isEnabled() ? AppColors::primary : AppColors::disabledText);
  painter.setPen(Qt::NoPen);
  painter.setBrush(on ? BrandPaint::withOpacity(brand, 0.5) : AppColors::color(AppColors::outlineVariant));
  painter.drawRoundedRect(track, kSwitchTrackHeight / 2, kSwitchTrackHeight / 2);

  // The centre of the thumb, whose outer edge meets the end of the track. In a switch 48 wide the
  // track runs from 4 to 44, which puts the centre at 15 when off and 33 when on.
  const qreal x = on ? track.right() - kSwitchThumb / 2 : track.left() + kSwitchThumb / 2;
  const QRectF thumb(x - kSwitchThumb / 2, centre.y() - kSwitchThumb / 2, kSwitchThumb, kSwitchThumb);
  if (hasFocus() || underMouse()) {
    painter.setBrush(BrandPaint::withOpacity(on ? brand : AppColors::color(AppColors::outline), 0.12));
    painter.drawEllipse(thumb.adjusted(-8, -8, 8, 8));
  }
  // The shadow goes first and one pixel lower, so the thumb covers all but its bottom rim.
  painter.setBrush(AppColors::color(AppColors::cardShadowStrong));
  painter.drawEllipse(thumb.translated(0, 1));
  painter.setBrush(on ? brand : AppColors::color(AppColors::surface));
  // The pen has been off since the track, so the outline appears on the off thumb only.
  if (!on) painter.setPen(QPen(AppColors::color(AppColors::outlineVariant), 1));
  painter.drawEllipse(thumb);
}
