#include "shared/widgets/flow_layout.h"

#include <QWidget>

#include <utility>

namespace {

// What the item asks for, and never less than the size it was given: the layout system reads an
// ignored width as none, which would stack items of a fixed width on top of each other.
QSize wanted(const QLayoutItem* item) {
  return item->sizeHint().expandedTo(item->minimumSize());
}

}  // namespace

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), m_hSpacing(horizontalSpacing), m_vSpacing(verticalSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
  m_items.append(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
  return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const {
  return _layout(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : m_items) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
  // One row of everything: the widest it wants to be.
  int width = 0;
  int height = 0;
  for (const QLayoutItem* item : m_items) {
    if (item->isEmpty()) continue;
    const QSize hint = wanted(item);
    width += (width > 0 ? m_hSpacing : 0) + hint.width();
    height = qMax(height, hint.height());
  }
  const QMargins m = contentsMargins();
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  _layout(rect, true);
}

int FlowLayout::_layout(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int rowHeight = 0;
  // The items of the row being filled, placed once its height is known: a row shares its middle line
  // (a spinner among chips).
  QList<std::pair<QLayoutItem*, QRect>> row;
  const auto placeRow = [&] {
    if (apply) {
      for (auto& [item, box] : row) item->setGeometry(box.translated(0, (rowHeight - box.height()) / 2));
    }
    row.clear();
  };
  for (QLayoutItem* item : m_items) {
    if (item->isEmpty()) continue;
    const QSize hint = wanted(item);
    const int w = qMin(hint.width(), area.width());
    if (x > area.x() && x + w > area.right() + 1) {
      placeRow();
      x = area.x();
      y += rowHeight + m_vSpacing;
      rowHeight = 0;
    }
    row.append({item, QRect(QPoint(x, y), QSize(w, hint.height()))});
    x += w + m_hSpacing;
    rowHeight = qMax(rowHeight, hint.height());
  }
  placeRow();
  return y + rowHeight - rect.y() + contentsMargins().bottom();
}
