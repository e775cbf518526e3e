/*
 * Draws a small tinted or solid label by painting background, border and icon itself and leaving
 * the text to AppText. Colours are worked out from the tone and the options in one place,
 * chipColors(), used both for the text colour in setTone() and for the rest in paintEvent().
 */
#include "shared/widgets/app_chip.h"

#include "core/theme/app_fonts.h"
#include "shared/widgets/brand_paint.h"

#include <QPainter>

#include <cmath>

namespace {
struct ChipColors {
  QColor fill;
  QColor ink;
  QColor border;
};

ChipColors toneColors(ChipTone tone) {
  const auto c = [](QRgb rgb) { return AppColors::color(rgb); };
  switch (tone) {
    case ChipTone::success:
      return {c(AppColors::successFill), c(AppColors::success), c(AppColors::successFill)};
    case ChipTone::warning:
      return {c(AppColors::warningFill), c(AppColors::warning), c(AppColors::warningFill)};
    case ChipTone::danger: return {c(AppColors::dangerFill), c(AppColors::danger), c(AppColors::dangerFill)};
    case ChipTone::neutral:
      return {c(AppColors::fieldFill), c(AppColors::secondaryText), c(AppColors::outlineVariant)};
    case ChipTone::brand: break;
  }
  return {c(AppColors::chipFill), c(AppColors::primaryInk), c(AppColors::outlineVariant)};
}

ChipColors baseChipColors(ChipTone tone, const AppChipOptions& options) {
  // An accent replaces the tone's colours altogether, so on such a chip setTone() changes the
  // stored tone but not the look.
  if (options.accent) {
    const QColor accent = AppColors::color(*options.accent);
    const QColor tint =
        BrandPaint::over(BrandPaint::withOpacity(accent, 0.12), AppColors::color(AppColors::surface));
    return options.filled ? ChipColors{accent, AppColors::color(AppColors::onDark), accent}
                          : ChipColors{tint, accent, tint};
  }
  const ChipColors tinted = toneColors(tone);
  if (!options.filled) return tinted;
  // A solid chip takes the tone's strong ink as its fill and border and writes on it in the onDark
  // colour.
  return {tinted.ink, AppColors::color(AppColors::onDark), tinted.ink};
}

ChipColors chipColors(ChipTone tone, const AppChipOptions& options) {
  ChipColors colors = baseChipColors(tone, options);
  // Comes last so that it overrides the border of whichever scheme was chosen.
  if (options.outlined) colors.border = colors.ink;
  return colors;
}

constexpr int kChipPadX = AppSpace::m;
constexpr int kChipPadY = 6;
}  // namespace

AppChip::AppChip(BiText text, AppChipOptions options, QWidget* parent)
    : AppText(std::move(text),
              {.role = AppType::label.textScaleOnly(),
               .align = Qt::AlignCenter,
               .wrap = false,
               .name = options.name},
              parent),
      m_tone(options.tone),
      m_options(std::move(options)) {
  // Widens the left margin so that AppText places the text after the icon. A 13 pixel label gives
  // an icon of 16.25, rounded up to 17, plus the gap.
  const int iconRoom = m_options.icon ? static_cast<int>(std::ceil(_iconSize())) + AppSpace::xs : 0;
  setContentsMargins(kChipPadX + iconRoom, kChipPadY, kChipPadX, kChipPadY);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setTone(m_tone);
}

void AppChip::setTone(ChipTone tone) {
  m_tone = tone;
  // AppText paints the text and must be told its colour; fill and border are looked up again at
  // the next paint.
  setColor(chipColors(tone, m_options).ink.rgba());
  update();
}

bool AppChip::_round() const {
  // size() counts UTF-16 units, so a single emoji can already count as two. An empty text is round
  // as well.
  return m_options.filled && biText().text().size() <= 2;
}

qreal AppChip::_iconSize() const {
  return AppFonts::pixelSize(this, AppType::label.textScaleOnly()) * 1.25;
}

QSize AppChip::sizeHint() const {
  const QSize hint = AppText::sizeHint();
  if (!_round()) return hint;
  // A hint of 20 by 26 becomes 26 by 26, and the half-height radius in paintEvent() then makes it
  // a circle.
  const int side = std::max(hint.width(), hint.height());
  return {side, side};
}

void AppChip::paintEvent(QPaintEvent* event) {
  {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ChipColors c = chipColors(m_tone, m_options);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = m_options.filled ? box.height() / 2 : AppRadius::s;
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.fill);
    p.drawRoundedRect(box, radius, radius);
    if (m_options.icon) {
      const qreal size = _iconSize();
      m_options.icon->paint(p, QRectF(kChipPadX, 0, size, height()), size, c.ink);
    }
  }
  AppText::paintEvent(event);
}
