/*
 * Lays its items out in rows of equally wide columns, using as many columns as fit at the widest
 * item's preferred width. Both measuring and placing go through _layout, so the height reported
 * for a width matches what setGeometry then produces. Items that report themselves empty, such as
 * hidden widgets, take no column and no space.
 */
#include "shared/widgets/equal_columns_layout.h"

#include <QWidget>

#include <algorithm>

namespace {

// A widget's own answer: the item's copy is kept from the last layout, and a widget whose text or type
// changed since (a move into its frame scales its type) would be given its old width.
QSize hintOf(const QLayoutItem* item) {
  return item->widget() ? item->widget()->sizeHint() : item->sizeHint();
}

}  // namespace

EqualColumnsLayout::EqualColumnsLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), m_hSpacing(horizontalSpacing), m_vSpacing(verticalSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, and takeAt hands that ownership to the caller, which here deletes
// them.
EqualColumnsLayout::~EqualColumnsLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void EqualColumnsLayout::addItem(QLayoutItem* item) {
  m_items.append(item);
}

QLayoutItem* EqualColumnsLayout::itemAt(int index) const {
  // Qt walks a layout by raising the index until it gets null, so an index past the end must be
  // answered and not asserted.
  return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* EqualColumnsLayout::takeAt(int index) {
  return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QList<QLayoutItem*> EqualColumnsLayout::_shown() const {
  QList<QLayoutItem*> shown;
  for (QLayoutItem* item : m_items) {
    if (!item->isEmpty()) shown << item;
  }
  return shown;
}

int EqualColumnsLayout::columnsFor(int width) const {
  const QList<QLayoutItem*> shown = _shown();
  if (shown.isEmpty()) return 1;
  int widest = 0;
  for (const QLayoutItem* item : shown) widest = std::max(widest, hintOf(item).width());
  const QMargins m = contentsMargins();
  const int room = width - m.left() - m.right();
  // Tries all items in one row first, then fewer: three items with a widest of 100 and a spacing
  // of 10 need 320, two need 210, so a room of 250 gives 2 columns. The result is at least 1 even
  // when one item does not fit, and _layout divides by it.
  for (int columns = static_cast<int>(shown.size()); columns > 1; --columns) {
    if (columns * widest + (columns - 1) * m_hSpacing <= room) return columns;
  }
  return 1;
}

int EqualColumnsLayout::heightForWidth(int width) const {
  // The zero height does no harm, since _layout reads just the width and the top of the rectangle.
  return _layout(QRect(0, 0, width, 0), false);
}

QSize EqualColumnsLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : _shown()) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize EqualColumnsLayout::sizeHint() const {
  // One row of equal columns as wide as the widest item wants.
  const QList<QLayoutItem*> shown = _shown();
  int widest = 0;
  int height = 0;
  for (const QLayoutItem* item : shown) {
    widest = std::max(widest, hintOf(item).width());
    height = std::max(height, hintOf(item).height());
  }
  const int n = static_cast<int>(shown.size());
  const QMargins m = contentsMargins();
  // The inner max keeps an empty layout from getting a negative spacing; its hint is the margins
  // alone.
  return {n * widest + std::max(n - 1, 0) * m_hSpacing + m.left() + m.right(), height + m.top() + m.bottom()};
}

void EqualColumnsLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  _layout(rect, true);
}

int EqualColumnsLayout::_layout(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  const QList<QLayoutItem*> shown = _shown();
  // Takes the full width, because columnsFor subtracts the margins itself; passing the area's
  // width would subtract them twice.
  const int columns = columnsFor(rect.width());
  // In a width of 250 with 2 columns and a spacing of 10 each gets 120. Pixels lost in the
  // division stay free at the right.
  const int width = std::max(0, (area.width() - (columns - 1) * m_hSpacing) / columns);
  int y = area.y();
  for (qsizetype first = 0; first < shown.size(); first += columns) {
    int rowHeight = 0;
    // The row's height must be known before any of its items is placed, as they all get the
    // tallest one's height; hence two passes.
    for (qsizetype i = first; i < std::min(first + columns, shown.size()); ++i)
      rowHeight = std::max(rowHeight, hintOf(shown[i]).height());
    for (qsizetype i = first; i < std::min(first + columns, shown.size()); ++i) {
      const int x = area.x() + static_cast<int>(i - first) * (width + m_hSpacing);
      if (apply) shown[i]->setGeometry(QRect(x, y, width, rowHeight));
    }
    // Spacing goes between rows and not after the last: rows of 40 and 20 with a spacing of 8 end
    // 68 below the start.
    y += rowHeight + (first + columns < shown.size() ? m_vSpacing : 0);
  }
  // y already includes the top margin, so only the bottom one is added to get the full height.
  return y - rect.y() + contentsMargins().bottom();
}
