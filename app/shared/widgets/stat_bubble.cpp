/*
 * Draws a figure inside a tinted, outlined circle with its label beneath, sized by the display
 * mode. The diameter drives the size hint, the figure's font and the label's position, so sizeHint
 * and paintEvent must use the same diameter, gap and label font.
 */
#include "shared/widgets/stat_bubble.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_tokens.h"
#include "core/ui/ui_scale.h"
#include "shared/widgets/brand_paint.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr qreal kBubbleGap = AppSpace::s;
}  // namespace

StatBubble::StatBubble(BiText value, BiText label, QColor accent, QWidget* parent)
    : QWidget(parent), m_value(std::move(value)), m_label(std::move(label)), m_accent(std::move(accent)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(m_value.text() + QLatin1Char(' ') + m_label.text());
  BiText::followLanguage(this);
}

qreal StatBubble::_diameter() const {
  return UiScale::isSmartBoard(this) ? 88 : 68;
}

QFont StatBubble::_labelFont() const {
  return AppFonts::font(this, AppType::label.sized(14));
}

QSize StatBubble::sizeHint() const {
  const QFontMetricsF fm(_labelFont());
  // A label wider than the circle widens the widget, and paintEvent then centres the circle over
  // it.
  const qreal width = std::max(_diameter(), fm.horizontalAdvance(m_label.text()) + 8);
  // toSize rounds to the nearest pixel, so 100.4 would become 100 and cut the text; the extra
  // pixel makes it 101.
  return QSizeF(width, _diameter() + kBubbleGap + fm.height()).toSize() + QSize(1, 1);
}

void StatBubble::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal d = _diameter();
  const QRectF circle((width() - d) / 2, 0, d, d);
  p.setPen(QPen(m_accent, 2));
  p.setBrush(BrandPaint::over(BrandPaint::withOpacity(m_accent, 0.12), AppColors::color(AppColors::surface)));
  // The 2 px outline straddles its path, so a 1 px inset keeps its outer edge inside the widget.
  p.drawEllipse(circle.adjusted(1, 1, -1, -1));
  p.setPen(m_accent);
  p.setFont(AppFonts::font(d * 0.38, 800));  // sized by the bubble, which follows the display mode
  p.drawText(circle, Qt::AlignCenter, m_value.text());
  p.setPen(AppColors::color(AppColors::secondaryText));
  p.setFont(_labelFont());
  p.drawText(QRectF(0, d + kBubbleGap, width(), height() - d - kBubbleGap), Qt::AlignHCenter | Qt::AlignTop,
             m_label.text());
}
