/*
 * Paints a fixed-size tile by hand, without child widgets or a layout. The size comes from the
 * window's width and the two font heights, never from the texts, so a long value is cut rather
 * than widening the tile. Measuring and painting share the same font helpers, valueLine() and
 * textRect(), so a change to one of these moves both together.
 */
#include "shared/widgets/brand_stat_tile.h"

#include "core/ui/ui_scale.h"
#include "core/ui/window_resize_watcher.h"
#include "core/theme/app_tokens.h"
#include "shared/widgets/brand_paint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr qreal kStatTileMinHeight = 68;
constexpr qreal kBar = 4;
constexpr qreal kStatTileSquare = 36;
constexpr qreal kStatTilePadY = 10;

QFont valueFont(const QWidget* w) {
  return AppFonts::font(w, AppTypeRole{22, 700, AppTypeScaling::textOnly});
}
QFont statTileLabelFont(const QWidget* w) {
  return AppFonts::font(w, AppTypeRole{13, 500, AppTypeScaling::textOnly});
}
// At least 1.2 times the pixel size: 22 px gives 26.4, unless the font's own height is larger.
qreal valueLine(const QWidget* w) {
  const QFont f = valueFont(w);
  return qMax(f.pixelSize() * 1.2, QFontMetricsF(f).height());
}
}  // namespace

BrandStatTile::BrandStatTile(AppIcon icon, BiText value, BiText label, QColor accent, QWidget* parent)
    : QWidget(parent),
      m_icon(icon),
      m_value(std::move(value)),
      m_label(std::move(label)),
      m_accent(std::move(accent)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  BiText::followLanguage(this);
  // The width hint depends on the window, not on this widget, so a window resize has to trigger a
  // new layout.
  WindowResizeWatcher::relayoutOnResize(this);
}

void BrandStatTile::setValue(BiText value) {
  m_value = std::move(value);
  // A repaint is enough, because sizeHint() does not depend on the value.
  update();
}

void BrandStatTile::setValueColor(QColor color) {
  m_valueColor = std::move(color);
  update();
}

QSize BrandStatTile::sizeHint() const {
  const qreal h =
      kStatTilePadY + valueLine(this) + QFontMetricsF(statTileLabelFont(this)).height() + kStatTilePadY;
  // With a value line of 26.4 and a label line of 18 the sum is 64.4, so the minimum of 68
  // applies; larger fonts make the tile grow.
  return {widthFor(UiScale::windowWidth(this)), static_cast<int>(std::ceil(qMax(kStatTileMinHeight, h)))};
}

QRectF BrandStatTile::textRect() const {
  // 4 + 12 + 36 + 12 puts the text at x 64; a 200 px tile then leaves 200 - 64 - 8 = 128 px for
  // it.
  const qreal left = kBar + 12 + kStatTileSquare + 12;
  return QRectF(left, kStatTilePadY, width() - left - 8, height() - 2 * kStatTilePadY);
}

QString BrandStatTile::shownValue() const {
  return QFontMetricsF(valueFont(this)).elidedText(m_value.text(), Qt::ElideRight, textRect().width());
}

void BrandStatTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(card, 12, 12);
  p.fillPath(shape, AppColors::color(AppColors::surface));
  p.save();
  // The clip gives the square-cornered bar the card's rounded left corners. It is lifted before
  // the outline is drawn, or the outer half of that stroke would be cut off.
  p.setClipPath(shape);
  p.fillRect(QRectF(0, 0, kBar, height()), m_accent);
  p.restore();
  p.setPen(QPen(AppColors::color(AppColors::outlineVariant), 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);

  const QRectF square(kBar + 12, (height() - kStatTileSquare) / 2, kStatTileSquare, kStatTileSquare);
  p.setPen(Qt::NoPen);
  p.setBrush(BrandPaint::withOpacity(m_accent, 0.12));
  p.drawRoundedRect(square, 10, 10);
  m_icon.paint(p, square, 20, m_accent);

  const QRectF text = textRect();
  const qreal vh = valueLine(this);
  const qreal lh = QFontMetricsF(statTileLabelFont(this)).height();
  // Centres the two lines as one block within the padded text area.
  const qreal top = text.top() + (text.height() - vh - lh) / 2;
  BrandPaint::drawElided(p, QRectF(text.left(), top, text.width(), vh), m_value.text(), valueFont(this),
                         m_valueColor.value_or(AppColors::color(AppColors::onSurface)));
  BrandPaint::drawElided(p, QRectF(text.left(), top + vh, text.width(), lh), m_label.text(),
                         statTileLabelFont(this), AppColors::color(AppColors::secondaryText));
}
