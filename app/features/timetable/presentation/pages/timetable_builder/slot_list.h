#pragma once

#include <QList>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class SlotTile;

// The day's slot tiles, top to bottom, reordered by dragging a tile's handle: letting go hands the
// tile's old place and the drop place (0 to the number of tiles, counted before the tile is taken out)
// to `reordered`. A line shows where the tile will land while it is dragged.
class SlotList : public QWidget {
  Q_OBJECT
 public:
  explicit SlotList(QWidget* parent = nullptr);

  // Replaces the tiles (the list owns them); their handles drag only when `draggable`.
  void setTiles(const QList<SlotTile*>& tiles, bool draggable);
  const QList<SlotTile*>& tiles() const { return m_tiles; }
  // The drop place for a point `y` pixels from the list's top: the number of tiles whose middle lies
  // above it.
  int dropIndexAt(int y) const;
  bool isDragging() const { return m_dragged.has_value(); }

 signals:
  void reordered(int oldIndex, int newIndex);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _showMarker(int dropIndex);

  QVBoxLayout* m_column = nullptr;
  QList<SlotTile*> m_tiles;
  bool m_draggable = false;
  std::optional<int> m_dragged;
  QWidget* m_marker = nullptr;
};
