/*
 * Draws a clickable tile with a tinted icon square above a label of at most two lines, and fades
 * in a shadow and tint while the mouse is over it. Enter and leave events only set the target of
 * the hover tween; the tween's callback asks for a repaint, and painting reads its current value.
 * Measuring and painting share the same wrapped lines, line height and shadow margins, so a change
 * to one of these helpers moves both the reserved size and the drawing.
 */
#include "shared/widgets/brand_action_tile.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/section_accent.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal kWidth = 112;
constexpr qreal kActionTileMinHeight = 100;
constexpr qreal kActionTilePadY = 12;
constexpr qreal kActionTileSquare = 48;
constexpr qreal kActionTileSidePad = 6;
const BrandPaint::Shadow kNearShadow{AppColors::color(AppColors::tileShadowNear), 1, 2};
// The far shadow sets the widget's margins: dy 2 and blur 6 give 6 left and right, 4 above and 8
// below. The near one needs less room (3, 2, 3, 4), so it fits inside them; a larger near shadow
// would be cut off.
const BrandPaint::Shadow kFarShadow{AppColors::color(AppColors::cardShadowLight), 2, 6};

QFont actionTileLabelFont(const QWidget* w) {
  return AppFonts::font(w, AppTypeRole{13, 600, AppTypeScaling::textOnly});
}
}  // namespace

BrandActionTile::BrandActionTile(AppIcon icon, BiText label, std::optional<QColor> color,
                                 std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent),
      m_icon(icon),
      m_label(std::move(label)),
      m_color(std::move(color)),
      m_action(std::move(action)),
      m_hover(120, [this] { update(); }) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setText(m_label.text());
  BiText::followLanguage(this);
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { setText(m_label.text()); });
  connect(this, &QAbstractButton::clicked, this, [this] {
    // Calling an empty std::function throws, so a tile without an action just ignores the click.
    if (m_action) m_action();
  });
}

QColor BrandActionTile::tileColor() {
  if (m_color) return *m_color;
  if (const auto accent = SectionAccent::of(this)) return *accent;
  return AppColors::color(AppColors::primary);
}

// At 13 px the first term is 16.9; the font's own height wins when it is taller, so lines of a
// tall script do not overlap.
qreal BrandActionTile::labelLineHeight() const {
  const QFont f = actionTileLabelFont(this);
  return qMax(f.pixelSize() * 1.3, QFontMetricsF(f).height());
}

QStringList BrandActionTile::shownLines() const {
  return BrandPaint::wrapLines(m_label.text(), actionTileLabelFont(this), kWidth - 2 * kActionTileSidePad, 2);
}

QRectF BrandActionTile::tileRect() const {
  return QRectF(rect()).marginsRemoved(kFarShadow.margins());
}

QSize BrandActionTile::sizeHint() const {
  // An empty label wraps to no lines, yet room for one is kept. With two lines of 16.9 the content
  // is 48 + 8 + 33.8 = 89.8, with padding 113.8, so the tile grows past its minimum of 100 and the
  // widget becomes 114 + 12 = 126 high.
  const qreal content = kActionTileSquare + 8 + qMax<qsizetype>(1, shownLines().size()) * labelLineHeight();
  const qreal h = qMax(kActionTileMinHeight, content + 2 * kActionTilePadY);
  const QMargins m = kFarShadow.margins();
  return {static_cast<int>(kWidth) + m.left() + m.right(),
          static_cast<int>(std::ceil(h)) + m.top() + m.bottom()};
}

void BrandActionTile::enterEvent(QEnterEvent* event) {
  m_hovered = true;
  m_hover.setTarget(1);
  QAbstractButton::enterEvent(event);
}

void BrandActionTile::leaveEvent(QEvent* event) {
  m_hovered = false;
  m_hover.setTarget(0);
  QAbstractButton::leaveEvent(event);
}

void BrandActionTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor color = tileColor();
  const qreal h = m_hover.value();
  const QRectF tile = tileRect();
  if (h > 0) {
    BrandPaint::paintShadow(p, tile, 12,
                            {BrandPaint::withOpacity(kFarShadow.color, h), kFarShadow.dy, kFarShadow.blur});
    BrandPaint::paintShadow(
        p, tile, 12, {BrandPaint::withOpacity(kNearShadow.color, h), kNearShadow.dy, kNearShadow.blur});
  }
  // Both hover colours are flattened onto the surface colour first, because mix blends only red,
  // green and blue and returns an opaque colour.
  const QColor hoverFill = BrandPaint::over(BrandPaint::withOpacity(color, 0.06), AppColors::color(AppColors::surface));
  const QColor hoverBorder = BrandPaint::over(BrandPaint::withOpacity(color, 0.4), AppColors::color(AppColors::surface));
  const auto mix = [h](const QColor& a, const QColor& b) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * h, a.greenF() + (b.greenF() - a.greenF()) * h,
                            a.blueF() + (b.blueF() - a.blueF()) * h);
  };
  p.setPen(QPen(mix(AppColors::color(AppColors::outlineVariant), hoverBorder), 1));
  p.setBrush(mix(AppColors::color(AppColors::surface), hoverFill));
  // Half a pixel in, so the 1 px border falls on whole pixels and stays inside the tile.
  const QRectF box = tile.adjusted(0.5, 0.5, -0.5, -0.5);
  p.drawRoundedRect(box, 12, 12);
  if (isDown()) {
    p.setPen(Qt::NoPen);
    p.setBrush(BrandPaint::withOpacity(color, 0.12));
    p.drawRoundedRect(box, 12, 12);
  }

  const QStringList lines = shownLines();
  const qreal lh = labelLineHeight();
  const qreal content = kActionTileSquare + 8 + lines.size() * lh;
  const qreal top = tile.top() + (tile.height() - content) / 2;
  const QRectF square(tile.center().x() - kActionTileSquare / 2, top, kActionTileSquare, kActionTileSquare);
  p.setPen(Qt::NoPen);
  p.setBrush(BrandPaint::withOpacity(color, 0.12));
  p.drawRoundedRect(square, 12, 12);
  m_icon.paint(p, square, 24, color);
  p.setFont(actionTileLabelFont(this));
  p.setPen(AppColors::color(AppColors::onSurface));
  qreal y = square.bottom() + 8;
  for (const QString& line : lines) {
    p.drawText(QRectF(tile.left() + kActionTileSidePad, y, tile.width() - 2 * kActionTileSidePad, lh),
               Qt::AlignCenter, line);
    y += lh;
  }
  if (hasFocus()) {
    p.setPen(QPen(BrandPaint::withOpacity(color, 0.8), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(tile.adjusted(1, 1, -1, -1), 11, 11);
  }
}
