#include "features/smart_board/presentation/pages/smart_board/app_bar_chip.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_tokens.h"
#include "shared/widgets/brand_paint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal kChipPadX = 10;
constexpr qreal kChipGap = 4;
constexpr int kChipHeight = 30;
constexpr qreal kChipRadius = 20;
constexpr qreal kTintOpacity = 0.10;
constexpr qreal kHoverOpacity = 0.18;
constexpr qreal kBorderOpacity = 0.30;
}  // namespace

AppBarChip::AppBarChip(AppIcon icon, BiText label, QRgb color, std::function<void()> action,
                       AppBarChipOptions options, QWidget* parent)
    : QAbstractButton(parent),
      m_icon(icon),
      m_label(std::move(label)),
      m_color(color),
      m_action(std::move(action)),
      m_options(std::move(options)) {
  setObjectName(m_options.name);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_Hover);
  if (m_action) {
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
      if (m_action) m_action();
    });
  } else {
    setFocusPolicy(Qt::NoFocus);
  }
  setAccessibleName(m_label.text());
  BiText::followLanguage(this);
}

void AppBarChip::setLabel(BiText label) {
  m_label = std::move(label);
  setAccessibleName(m_label.text());
  updateGeometry();
  update();
}

void AppBarChip::setChipIcon(AppIcon icon) {
  m_icon = icon;
  update();
}

void AppBarChip::setColor(QRgb color) {
  m_color = color;
  update();
}

QFont AppBarChip::_labelFont() const {
  return AppFonts::font(this, AppType::caption.weighted(700).textScaleOnly());
}

QSize AppBarChip::sizeHint() const {
  const QFontMetricsF metrics(_labelFont());
  const qreal width =
      kChipPadX + m_options.iconSize + kChipGap + metrics.horizontalAdvance(m_label.text()) + kChipPadX;
  return {static_cast<int>(std::ceil(width)),
          std::max(kChipHeight, static_cast<int>(std::ceil(metrics.height())) + 10)};
}

void AppBarChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink = AppColors::color(m_color);
  const bool hovered = m_action && underMouse();
  const QColor fill = m_options.fill ? AppColors::color(*m_options.fill)
                                     : BrandPaint::withOpacity(ink, hovered ? kHoverOpacity : kTintOpacity);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal radius = std::min(kChipRadius, box.height() / 2);
  p.setPen(m_options.fill ? Qt::NoPen : QPen(BrandPaint::withOpacity(ink, kBorderOpacity), 1));
  p.setBrush(hovered && m_options.fill ? BrandPaint::over(BrandPaint::withOpacity(ink, kTintOpacity), fill)
                                       : fill);
  p.drawRoundedRect(box, radius, radius);
  if (hasFocus()) {
    p.setPen(QPen(ink, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
  }
  m_icon.paint(p, QRectF(kChipPadX, 0, m_options.iconSize, height()), m_options.iconSize, ink);
  const qreal textLeft = kChipPadX + m_options.iconSize + kChipGap;
  BrandPaint::drawElided(p, QRectF(textLeft, 0, width() - textLeft - kChipPadX + 1, height()), m_label.text(),
                         _labelFont(), ink);
}
