#include "shared/widgets/app_chip.h"

#include <QPainter>

namespace {
struct ChipColors {
  QRgb fill;
  QRgb ink;
  QRgb border;
};

ChipColors chipColors(ChipTone tone) {
  switch (tone) {
    case ChipTone::success: return {AppColors::successFill, AppColors::success, AppColors::successFill};
    case ChipTone::warning: return {AppColors::warningFill, AppColors::warning, AppColors::warningFill};
    case ChipTone::danger: return {AppColors::dangerFill, AppColors::danger, AppColors::dangerFill};
    case ChipTone::neutral:
      return {AppColors::fieldFill, AppColors::secondaryText, AppColors::outlineVariant};
    case ChipTone::brand: break;
  }
  return {AppColors::chipFill, AppColors::deepBlue, AppColors::outlineVariant};
}
}  // namespace

AppChip::AppChip(BiText text, AppChipOptions options, QWidget* parent)
    : AppText(std::move(text),
              {.role = AppType::label.textScaleOnly(),
               .align = Qt::AlignCenter,
               .wrap = false,
               .name = options.name},
              parent),
      m_tone(options.tone) {
  setContentsMargins(AppSpace::m, 6, AppSpace::m, 6);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setTone(m_tone);
}

void AppChip::setTone(ChipTone tone) {
  m_tone = tone;
  setColor(chipColors(tone).ink);
  update();
}

void AppChip::paintEvent(QPaintEvent* event) {
  {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ChipColors c = chipColors(m_tone);
    p.setPen(QPen(AppColors::color(c.border), 1));
    p.setBrush(AppColors::color(c.fill));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::s, AppRadius::s);
  }
  AppText::paintEvent(event);
}
