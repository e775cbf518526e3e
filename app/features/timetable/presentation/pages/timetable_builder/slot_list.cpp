/*
 * Stacks slot tiles in a column and turns mouse events on their handles into reorder requests.
 * Each handle sends its events through `eventFilter`: a left press records the tile's index, moves
 * place the marker, and the release works out the drop place and emits `reordered`. The list never
 * moves a tile itself, so whoever handles the signal has to call `setTiles` with the new order.
 */
#include "features/timetable/presentation/pages/timetable_builder/slot_list.h"

#include "core/theme/app_tokens.h"
#include "features/timetable/presentation/pages/timetable_builder/slot_tile.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

constexpr int kMarkerHeight = 3;

}  // namespace

SlotList::SlotList(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("slotList"));
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(AppSpace::s);
  m_marker = new QWidget(this);
  m_marker->setObjectName(QStringLiteral("slotDropMarker"));
  m_marker->setAutoFillBackground(true);
  QPalette palette = m_marker->palette();
  palette.setColor(QPalette::Window, AppColors::color(AppColors::primary));
  m_marker->setPalette(palette);
  m_marker->hide();
}

void SlotList::setTiles(const QList<SlotTile*>& tiles, bool draggable) {
  // A running drag is dropped here because its index counts in the old list and could name another
  // tile in the new one.
  m_dragged.reset();
  m_marker->hide();
  for (SlotTile* old : m_tiles) {
    old->hide();
    old->deleteLater();  // one of them may be the tile whose event is being handled
  }
  m_tiles = tiles;
  m_draggable = draggable;
  for (SlotTile* tile : m_tiles) {
    m_column->addWidget(tile);
    tile->dragHandle()->installEventFilter(this);
  }
}

int SlotList::dropIndexAt(int y) const {
  int index = 0;
  for (const SlotTile* tile : m_tiles) {
    if (tile->geometry().center().y() < y) ++index;
  }
  return index;
}

bool SlotList::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) {
    return QWidget::eventFilter(watched, event);
  }
  auto* mouse = static_cast<QMouseEvent*>(event);
  auto* handle = qobject_cast<QWidget*>(watched);
  int index = -1;
  for (int i = 0; i < m_tiles.size(); ++i) {
    if (m_tiles[i]->dragHandle() == handle) index = i;
  }
  // Swallowing press and release keeps them from going on to the tile under the handle, a button
  // that could take the pair as a click.
  if (index < 0 || !m_draggable)
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease;
  // The event's own position is relative to the handle, while `dropIndexAt` compares with tile
  // positions in the list.
  const int y = mapFromGlobal(mouse->globalPosition().toPoint()).y();
  if (type == QEvent::MouseButtonPress) {
    if (mouse->button() != Qt::LeftButton) return true;
    m_dragged = index;
    return true;
  }
  if (!m_dragged) return type != QEvent::MouseMove;
  if (type == QEvent::MouseMove) {
    _showMarker(dropIndexAt(y));
    return true;
  }
  // The drag is over before the signal goes out, so its receiver may replace the tiles. With
  // `from` 1 a drop at 1 or 2 changes nothing; 3 means after the tile now at index 2.
  const int from = *m_dragged;
  const int to = dropIndexAt(y);
  m_dragged.reset();
  m_marker->hide();
  // Dropped on its own place (just above or just below itself) it stays.
  if (to != from && to != from + 1) emit reordered(from, to);
  return true;
}

void SlotList::_showMarker(int dropIndex) {
  int y = 0;
  if (m_tiles.isEmpty()) {
    y = 0;
  } else if (dropIndex >= m_tiles.size()) {
    y = m_tiles.last()->geometry().bottom() + m_column->spacing() / 2;
  } else {
    y = m_tiles[dropIndex]->geometry().top() - m_column->spacing() / 2;
  }
  // The marker is centred on the middle of the gap. Above the first tile that would fall outside
  // the list, so it stops at 0.
  m_marker->setGeometry(0, std::max(0, y - kMarkerHeight / 2), width(), kMarkerHeight);
  m_marker->raise();
  m_marker->show();
}
