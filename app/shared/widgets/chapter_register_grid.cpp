/*
 * Shows chapters as square buttons in wrapping rows below a painted legend. setEntries() rebuilds
 * the tiles, one for each entry and in the same order, and a click passes the entry's index to the
 * callback. There is no QLayout: tilePositions() works out the places, and both the tile moves and
 * heightForWidth() use them, so the reserved height fits the rows. The grid paints the legend and
 * the tile shadows on its own surface, and each tile paints only its square and marks.
 */
#include "shared/widgets/chapter_register_grid.h"

#include "core/l10n/app_locale.h"
#include "core/theme/app_tokens.h"
#include "shared/widgets/brand_paint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr int kRegisterGap = 10;
constexpr int kLegendSpace = 14;
constexpr qreal kDot = 12;
constexpr qreal kRegisterRadius = 10;
constexpr qreal kMark = 14;
const QColor kEmptyGrey = QColor::fromRgba(ChapterRegisterLook::empty);

BrandPaint::Shadow tileShadow(const QColor& fill) {
  return {BrandPaint::withOpacity(fill, 0.4), 2, 6};
}
// Room around the squares so the outer ones' shadows are not cut off.
QMargins shadowRoom() {
  return tileShadow(kEmptyGrey).margins();  // the margins do not depend on the colour
}

QFont legendFont(const QWidget* w) {
  return AppFonts::font(w, AppTypeRole{13, 500, AppTypeScaling::textOnly});
}
QFont countFont(const QWidget* w) {
  return AppFonts::font(w, AppTypeRole{13, 700, AppTypeScaling::textOnly});
}
}  // namespace

// The tile keeps its own copy of the entry, so a changed entry shows only after the grid has built
// new tiles through setEntries(). The label is also set as the button's text, which gives
// assistive tools a name for a button that is painted by hand.
ChapterRegisterTile::ChapterRegisterTile(ChapterRegisterEntry entry, int index, QWidget* parent)
    : QAbstractButton(parent), m_entry(std::move(entry)), m_index(index) {
  setFixedSize(kSide, kSide);
  setCursor(Qt::PointingHandCursor);
  setText(m_entry.label);
  setToolTip(m_entry.title);
  // Makes the tile repaint when the pointer enters or leaves, which the hover tint in paintEvent
  // needs.
  setAttribute(Qt::WA_Hover);
}

QColor ChapterRegisterTile::fillColor() const {
  return QColor::fromRgba(m_entry.taught ? ChapterRegisterGrid::kTaughtColor
                                         : ChapterRegisterGrid::kNotTaughtColor);
}

void ChapterRegisterTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect());
  p.setPen(Qt::NoPen);
  p.setBrush(fillColor());
  p.drawRoundedRect(box, kRegisterRadius, kRegisterRadius);
  // A light veil over the fill marks the state; pressed (0.18) wins over hovered (0.1).
  if (isDown() || underMouse()) {
    p.setBrush(BrandPaint::withOpacity(AppColors::color(AppColors::onDark), isDown() ? 0.18 : 0.1));
    p.drawRoundedRect(box, kRegisterRadius, kRegisterRadius);
  }
  if (hasFocus()) {
    p.setPen(QPen(AppColors::color(AppColors::onDark), 2));
    p.setBrush(Qt::NoBrush);
    // Inset by 2 with a 2 px pen, the ring covers pixels 1 to 3 from the edge and stays inside the
    // square.
    p.drawRoundedRect(box.adjusted(2, 2, -2, -2), kRegisterRadius - 2, kRegisterRadius - 2);
  }
  BrandPaint::drawElided(p, box.adjusted(4, 0, -4, 0), m_entry.label,
                         AppFonts::font(this, AppTypeRole{18, 700, AppTypeScaling::textOnly}), AppColors::color(AppColors::onDark),
                         Qt::AlignCenter);
  // The two marks use opposite corners, so a tile can show both: on a 64 px tile the check spans x
  // 46 to 60 and the icon x 4 to 18.
  if (m_entry.taught)
    AppIcons::check.paint(p, QRectF(box.right() - 4 - kMark, 4, kMark, kMark), kMark, AppColors::color(AppColors::onDark));
  if (m_entry.icon)
    m_entry.icon->paint(p, QRectF(4, 4, kMark, kMark), kMark, BrandPaint::withOpacity(AppColors::color(AppColors::onDark), 0.75));
}

ChapterRegisterGrid::ChapterRegisterGrid(QList<ChapterRegisterEntry> entries, std::function<void(int)> onTap,
                                         QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] {
    updateGeometry();
    update();
  });
  setEntries(std::move(entries));
}

void ChapterRegisterGrid::setEntries(QList<ChapterRegisterEntry> entries) {
  // The old tiles are deleted at once, so pointers taken from tiles() earlier end here.
  qDeleteAll(m_tiles);
  m_tiles.clear();
  m_entries = std::move(entries);
  for (int i = 0; i < m_entries.size(); ++i) {
    auto* tile = new ChapterRegisterTile(m_entries[i], i, this);
    // The index is captured by value and stays right because a new list always comes with new
    // tiles. An empty callback is allowed and makes clicks do nothing.
    connect(tile, &QAbstractButton::clicked, this, [this, i] {
      if (m_onTap) m_onTap(i);
    });
    m_tiles << tile;
  }
  _layoutTiles();
  // Children added to a parent that is already visible stay hidden until shown. They are placed
  // first so that they do not appear in the corner.
  for (ChapterRegisterTile* t : std::as_const(m_tiles)) t->show();
  updateGeometry();
  update();
}

int ChapterRegisterGrid::taughtCount() const {
  return static_cast<int>(
      std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return e.taught; }));
}

QString ChapterRegisterGrid::countText() const {
  return QStringLiteral("%1/%2 %3").arg(taughtCount()).arg(m_entries.size()).arg(::tr("done", "पूरे"));
}

int ChapterRegisterGrid::legendHeight() const {
  // Never lower than the dot, even with a small font.
  return static_cast<int>(std::ceil(qMax(kDot, QFontMetricsF(legendFont(this)).height())));
}

// Gives the top left corner of each square, in entry order, for a grid of the given width. Squares
// advance by 64 + 10 = 74 px. With 212 px between the shadow margins the third square ends exactly
// at the edge and stays; with 211 px it starts the next row, 74 px lower.
QList<QPoint> ChapterRegisterGrid::tilePositions(int width) const {
  const QMargins room = shadowRoom();
  const int left = room.left();
  const int right = width - room.right();
  int x = left;
  int y = room.top() + legendHeight() + kLegendSpace;
  QList<QPoint> out;
  for (int i = 0; i < m_entries.size(); ++i) {
    // The test for x > left keeps the first square of a row in place even when the grid is
    // narrower than a square; otherwise an empty row would open above it.
    if (x > left && x + ChapterRegisterTile::kSide > right) {
      x = left;
      y += ChapterRegisterTile::kSide + kRegisterGap;
    }
    out << QPoint(x, y);
    x += ChapterRegisterTile::kSide + kRegisterGap;
  }
  return out;
}

int ChapterRegisterGrid::heightForWidth(int width) const {
  // An empty list has to leave here, since pos.last() below needs at least one position.
  if (m_entries.isEmpty()) return static_cast<int>(std::ceil(QFontMetricsF(legendFont(this)).height())) + 32;
  const QList<QPoint> pos = tilePositions(width);
  return pos.last().y() + ChapterRegisterTile::kSide + shadowRoom().bottom();
}

QSize ChapterRegisterGrid::sizeHint() const {
  const QMargins room = shadowRoom();
  const int perRow = 8;
  // Prefers eight squares in a row: 8 * 64 + 7 * 10 = 582 px plus the shadow margins.
  const int w =
      room.left() + perRow * ChapterRegisterTile::kSide + (perRow - 1) * kRegisterGap + room.right();
  return {w, heightForWidth(w)};
}

QSize ChapterRegisterGrid::minimumSizeHint() const {
  const QMargins room = shadowRoom();
  const int w = room.left() + ChapterRegisterTile::kSide + room.right();
  // The height is taken at the current width, not at the one-square minimum: 20 chapters in a
  // single column would demand 1470 px of squares and gaps.
  return {w, heightForWidth(qMax(w, width()))};
}

void ChapterRegisterGrid::resizeEvent(QResizeEvent*) {
  _layoutTiles();
}

void ChapterRegisterGrid::_layoutTiles() {
  const QList<QPoint> pos = tilePositions(width());
  // Relies on m_tiles and m_entries having the same length, because there is one position for each
  // entry.
  for (int i = 0; i < m_tiles.size(); ++i) m_tiles[i]->move(pos[i]);
}

void ChapterRegisterGrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFont lf = legendFont(this);
  if (m_entries.isEmpty()) {
    BrandPaint::drawElided(p, QRectF(rect()), ::tr("No chapters found.", "कोई अध्याय नहीं मिला।"), lf,
                           kEmptyGrey, Qt::AlignCenter);
    return;
  }
  // Shadows first: the squares are children and paint over them.
  for (ChapterRegisterTile* t : std::as_const(m_tiles)) {
    BrandPaint::paintShadow(p, QRectF(t->geometry()), kRegisterRadius, tileShadow(t->fillColor()));
  }

  const QMargins room = shadowRoom();
  const qreal lh = legendHeight();
  const QRectF legend(room.left(), room.top(), width() - room.left() - room.right(), lh);
  const QFontMetricsF fm(lf);
  const QColor textColor = AppColors::color(AppColors::secondaryText);
  qreal x = legend.left();
  // Draws one dot with its label and moves x past it, so the calls must run from left to right. A
  // label 41 px wide advances x by 12 + 6 + 42 = 60; the extra pixel guards against rounding.
  const auto item = [&](QRgb dot, const QString& label) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(dot));
    p.drawEllipse(QRectF(x, legend.center().y() - kDot / 2, kDot, kDot));
    x += kDot + 6;
    const qreal w = fm.horizontalAdvance(label) + 1;
    BrandPaint::drawElided(p, QRectF(x, legend.top(), w, lh), label, lf, textColor);
    x += w;
  };
  item(kTaughtColor, ::tr("Taught", "पढ़ाया गया"));
  x += kLegendSpace;
  item(kNotTaughtColor, ::tr("Not taught", "नहीं पढ़ाया"));
  // The count gets what the two items leave over, so in a narrow grid it is the part that loses
  // room.
  const QRectF count(x + 12, legend.top(), legend.right() - x - 12, lh);
  BrandPaint::drawElided(p, count, countText(), countFont(this), AppColors::color(AppColors::onSurface),
                         Qt::AlignRight | Qt::AlignVCenter);
}
