#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QGridLayout;

// The grids of tiles and cards of the console and the role homes: a grid layout whose column count follows the grid's own width
// and whose cells keep one width : height ratio. It does not scroll; the page around it does.
class AdminCardGrid : public QWidget {
  Q_OBJECT
 public:
  using ColumnRule = std::function<int(int width)>;

  AdminCardGrid(ColumnRule columnsFor, qreal aspectRatio, int gap, QWidget* parent = nullptr);

  // The grid owns the card; cards keep their order.
  void addCard(QWidget* card);
  const QList<QWidget*>& cards() const { return m_cards; }
  int columns() const { return m_columns; }
  int columnsForWidth(int width) const { return m_columnsFor(width); }

  // The height of the rows at `width`. The grid keeps itself at that height whenever its width changes
  // (a fixed height, since its own grid layout would report none for a width).
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int _cellHeight(int width, int columns) const;
  void _arrange(int width);

  ColumnRule m_columnsFor;
  qreal m_aspect;
  int m_gap;
  QGridLayout* m_grid;
  QList<QWidget*> m_cards;
  int m_columns = 0;
  int m_cellHeight = -1;
};
