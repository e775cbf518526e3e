#include "shared/widgets/choice_chip.h"

#include "core/theme/app_fonts.h"
#include "shared/widgets/brand_paint.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

ChoiceChip::ChoiceChip(BiText label, Options options, QWidget* parent)
    : QAbstractButton(parent), m_label(std::move(label)), m_options(std::move(options)) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(m_options.focus);
  if (m_options.expanding) setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (!m_options.name.isEmpty()) setObjectName(m_options.name);
  _retranslate();
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _retranslate(); });
}

void ChoiceChip::_retranslate() {
  if (!m_label.isEmpty()) setText(m_label.text());
  setAccessibleName(text());
  updateGeometry();
  update();
}

void ChoiceChip::setLabel(BiText label) {
  m_label = std::move(label);
  _retranslate();
}

void ChoiceChip::setSelected(bool selected) {
  if (m_selected == selected) return;
  m_selected = selected;
  updateGeometry();
  update();
}

QFont ChoiceChip::_font() const {
  return AppFonts::font(this, m_options.font.weighted(colors().weight));
}

QSize ChoiceChip::sizeHint() const {
  const QFontMetricsF metrics(_font());
  const int icon = m_options.icon ? m_options.iconSlot + m_options.iconGap : 0;
  const int width = m_options.paddingLeft + icon + static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) +
                    m_options.paddingRight;
  const int height = std::max(m_options.height, static_cast<int>(std::ceil(metrics.height())) + 2 * m_options.textRoom);
  return {std::max(width, m_options.minimumWidth), height};
}

QSize ChoiceChip::minimumSizeHint() const {
  return m_options.expanding ? QSize(m_options.minimumWidth, sizeHint().height()) : sizeHint();
}

void ChoiceChip::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange) updateGeometry();
  QAbstractButton::changeEvent(event);
}

void ChoiceChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ChoiceChipColors& look = colors();
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal radius = m_options.radius < 0 ? box.height() / 2 : m_options.radius;
  const QRgb fill = underMouse() && look.hoverFill != 0 ? look.hoverFill : look.fill;
  p.setPen(look.border != 0 ? QPen(AppColors::color(look.border), 1) : QPen(Qt::NoPen));
  p.setBrush(AppColors::color(fill));
  p.drawRoundedRect(box, radius, radius);
  if (m_options.focusRing && hasFocus()) {
    p.setPen(QPen(BrandPaint::withOpacity(AppColors::color(AppColors::saffron), 0.9), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(2, 2, -2, -2), std::max<qreal>(radius - 2, 0), std::max<qreal>(radius - 2, 0));
  }
  QRectF area = QRectF(rect()).adjusted(m_options.paddingLeft, 0, -m_options.paddingRight, 0);
  if (m_options.icon) {
    m_options.icon->paint(p, QRectF(area.left(), 0, m_options.iconSlot, height()), m_options.iconSize,
                          AppColors::color(look.icon != 0 ? look.icon : look.text));
    area.setLeft(area.left() + m_options.iconSlot + m_options.iconGap);
  }
  BrandPaint::drawElided(p, area, text(), _font(), AppColors::color(look.text),
                         m_options.centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
}
