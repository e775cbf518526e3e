/*
 * Paints a clickable row: a frame, a leading icon, a trailing icon or chevron, and a title with
 * its lines as one vertically centred block. A click runs the callback given to the constructor.
 * sizeHint() and paintEvent() each add up the text height from the same fonts and gaps, so a
 * change to one has to be made in the other too, or the text no longer fits the row.
 */
#include "shared/widgets/app_list_tile.h"

#include "core/theme/app_fonts.h"
#include "shared/widgets/brand_paint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal kPadY = 12;
// Text inset beside a leading icon. The default 26-pixel icon gets a 30-pixel cell starting at 14,
// so it ends at 44 and leaves a gap of 16. A larger iconSize eats into that gap.
constexpr qreal kLeading = 60;
// The trailing cell starts 36 pixels from the right edge of the box, so the text stops 8 pixels
// before it.
constexpr qreal kTrailing = 44;
constexpr qreal kTextOnly = 16;

QFont titleFont(const QWidget* w, int weight) {
  return AppFonts::font(w, AppType::bodyLarge.weighted(weight).textScaleOnly());
}
QFont lineFont(const QWidget* w) {
  return AppFonts::font(w, AppType::caption.sized(12.5).weighted(400).textScaleOnly());
}
}  // namespace

AppListTile::AppListTile(BiText title, std::function<void()> onTap, Options options, QWidget* parent)
    : QAbstractButton(parent), m_title(std::move(title)), m_options(std::move(options)) {
  if (!m_options.name.isEmpty()) setObjectName(m_options.name);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  // Makes Qt repaint the tile when the pointer enters or leaves, which the underMouse() fill in
  // paintEvent() relies on.
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(m_title.text());
  connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
  BiText::followLanguage(this);
}

QString AppListTile::lineText(int index) const {
  return index >= 0 && index < m_options.lines.size() ? m_options.lines.at(index).text() : QString();
}

QSize AppListTile::sizeHint() const {
  const qreal title = QFontMetricsF(titleFont(this, m_options.titleWeight)).height();
  const qreal line = QFontMetricsF(lineFont(this)).height();
  // Each line brings its own 2-pixel gap above it. A title 20 high with two lines of 15 gives 24 +
  // 20 + 34 = 78; without lines the sum is 44 and the minimum of 72 applies.
  const qreal h = 2 * kPadY + title + m_options.lines.size() * (line + 2);
  return {240, qMax(72, static_cast<int>(std::ceil(h)))};
}

QSize AppListTile::minimumSizeHint() const {
  return {120, sizeHint().height()};
}

void AppListTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The pen straddles the edge of the box, so this inset keeps an outline up to 2 pixels wide
  // inside the widget.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setPen(
      QPen(AppColors::color(hasFocus() ? AppColors::primary : m_options.outline), m_options.outlineWidth));
  p.setBrush(AppColors::color(underMouse() ? AppColors::hoverFill : AppColors::surface));
  p.drawRoundedRect(box, AppRadius::m, AppRadius::m);
  if (m_options.icon) {
    const qreal s = m_options.iconSize;
    m_options.icon->paint(p, QRectF(box.left() + 14, box.center().y() - (s + 4) / 2, s + 4, s + 4), s,
                          AppColors::color(m_options.iconColor));
  }
  // A trailing icon takes precedence, so the default chevron = true need not be switched off for
  // it.
  if (m_options.trailingIcon) {
    m_options.trailingIcon->paint(p, QRectF(box.right() - 36, box.center().y() - 12, 24, 24), 24,
                                  AppColors::color(m_options.iconColor));
  } else if (m_options.chevron) {
    AppIcons::chevronRight.paint(p, QRectF(box.right() - 36, box.center().y() - 12, 24, 24), 24,
                                 AppColors::color(AppColors::outline));
  }
  const qreal left = m_options.icon ? kLeading : kTextOnly;
  const qreal right = m_options.chevron || m_options.trailingIcon ? kTrailing : kTextOnly;
  const QFont tf = titleFont(this, m_options.titleWeight);
  const QFont lf = lineFont(this);
  const qreal titleH = QFontMetricsF(tf).height();
  const qreal lineH = QFontMetricsF(lf).height();
  const qreal total = titleH + m_options.lines.size() * (lineH + 2);
  // Starts half the block's height above the middle, so title and lines are centred together
  // whatever their number.
  qreal y = box.center().y() - total / 2;
  const qreal width = box.width() - left - right;
  BrandPaint::drawElided(p, QRectF(box.left() + left, y, width, titleH), m_title.text(), tf,
                         AppColors::color(AppColors::onSurface));
  y += titleH + 2;
  for (const BiText& line : m_options.lines) {
    BrandPaint::drawElided(p, QRectF(box.left() + left, y, width, lineH), line.text(), lf,
                           AppColors::color(AppColors::secondaryText));
    y += lineH + 2;
  }
}
