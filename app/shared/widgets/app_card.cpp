/*
 * Paints a rounded, optionally bordered box with a shadow and stacks its content in a column
 * inside. The shadow's room is held as the widget's contents margins and the padding as the
 * layout's margins, so content starts inside both.
 */
#include "shared/widgets/app_card.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/brand_paint.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
BrandPaint::Shadow cardShadowOf(AppCardOptions::Elevation elevation) {
  switch (elevation) {
    case AppCardOptions::Elevation::raised: return {AppColors::color(AppColors::cardShadowLight), 2, 6};
    case AppCardOptions::Elevation::floating: return {AppColors::color(AppColors::cardShadow), 2, 8};
    case AppCardOptions::Elevation::flat: break;
  }
  return {AppColors::color(AppColors::transparent), 0, 0};
}
}  // namespace

AppCard::AppCard(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options)) {
  if (!m_options.name.isEmpty()) setObjectName(m_options.name);
  // The margins come from the same shadow that paintEvent() draws, so the two must keep using
  // cardShadowOf().
  setContentsMargins(cardShadowOf(m_options.elevation).margins());
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(m_options.padding);
  m_column->setSpacing(AppSpace::m);
}

QRectF AppCard::cardRect() const {
  // Reads the margins afresh, so the painted box follows a caller that narrows them.
  return QRectF(rect()).marginsRemoved(contentsMargins());
}

void AppCard::_add(QWidget* widget, int stretch, Qt::Alignment align) {
  m_column->addWidget(widget, stretch, align);
}

void AppCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = cardRect();
  const qreal r = m_options.radius;
  BrandPaint::paintShadow(p, box, r, cardShadowOf(m_options.elevation));
  p.setPen(m_options.border ? QPen(AppColors::color(m_options.borderColor), 1) : QPen(Qt::NoPen));
  p.setBrush(AppColors::color(m_options.fill));
  // Half a pixel inwards puts the 1 wide border on whole pixels, which keeps its straight sides
  // sharp.
  p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}
