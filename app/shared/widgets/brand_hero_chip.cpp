/*
 * Draws an outlined translucent chip with an icon and one line of text, and sizes itself to fit
 * that text. Measuring and painting go through the same paddings, icon size and font, so these
 * must change together or the label gets cut.
 */
#include "shared/widgets/brand_hero_chip.h"

#include "core/theme/app_tokens.h"

#include "shared/widgets/brand_paint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
// Empty room at the left inside the widget, which keeps chips apart in a row laid out without
// spacing.
constexpr qreal kLeadingSpace = 8;
constexpr qreal kHeroChipPadX = 12;
constexpr qreal kHeroChipPadY = 8;
constexpr qreal kHeroChipIcon = 15;
constexpr qreal kHeroChipGap = 6;
}  // namespace

BrandHeroChip::BrandHeroChip(AppIcon icon, BiText label, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_label(std::move(label)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  BiText::followLanguage(this);
}

void BrandHeroChip::setLabel(BiText label) {
  m_label = std::move(label);
  updateGeometry();
  update();
}

QSize BrandHeroChip::sizeHint() const {
  const QFontMetricsF fm(AppFonts::font(this, AppTypeRole{13, 600, AppTypeScaling::textOnly}));
  const qreal w = kLeadingSpace + kHeroChipPadX + kHeroChipIcon + kHeroChipGap +
                  fm.horizontalAdvance(m_label.text()) + kHeroChipPadX;
  const qreal h = 2 * kHeroChipPadY + qMax(kHeroChipIcon, fm.height());
  // The outline's inset takes a pixel of width, which the extra 1 here and in the painted text box
  // makes up for. A 50 px label gives 103 + 1 = 104; when painted, its box starts at 41.5 and is
  // 51 px wide, so the label stays whole.
  return {static_cast<int>(std::ceil(w)) + 1, static_cast<int>(std::ceil(h))};
}

void BrandHeroChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF chip = QRectF(rect()).adjusted(kLeadingSpace + 0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(BrandPaint::withOpacity(AppColors::color(AppColors::onDark), 0.25), 1));
  p.setBrush(BrandPaint::withOpacity(AppColors::color(AppColors::onDark), 0.12));
  p.drawRoundedRect(chip, 8, 8);
  const QRectF content = chip.adjusted(kHeroChipPadX, kHeroChipPadY, -kHeroChipPadX, -kHeroChipPadY);
  m_icon.paint(p,
               QRectF(content.left(), content.center().y() - kHeroChipIcon / 2, kHeroChipIcon, kHeroChipIcon),
               kHeroChipIcon, AppColors::color(AppColors::onDark));
  const qreal tx = content.left() + kHeroChipIcon + kHeroChipGap;
  BrandPaint::drawElided(p, QRectF(tx, content.top(), content.right() - tx + 1, content.height()),
                         m_label.text(), AppFonts::font(this, AppTypeRole{13, 600, AppTypeScaling::textOnly}),
                         AppColors::color(AppColors::onDark));
}
