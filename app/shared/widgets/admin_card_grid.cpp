/*
 * Places cards in equal columns and holds the grid at the height its rows need. A new card and a
 * resize both lead to _arrange(), which asks the column rule for the width at hand, moves the
 * cards only when the column count differs from the last one, and then fixes the grid's height.
 */
#include "shared/widgets/admin_card_grid.h"

#include <QGridLayout>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

AdminCardGrid::AdminCardGrid(ColumnRule columnsFor, qreal aspectRatio, int gap, QWidget* parent)
    : QWidget(parent), m_columnsFor(std::move(columnsFor)), m_aspect(aspectRatio), m_gap(gap) {
  m_grid = new QGridLayout(this);
  m_grid->setContentsMargins(0, 0, 0, 0);
  m_grid->setSpacing(gap);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void AdminCardGrid::addCard(QWidget* card) {
  card->setParent(this);
  // Ignoring the card's own width hint leaves the column widths to the equal stretches.
  card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  m_cards << card;
  m_columns = 0;  // place again
  _arrange(width());
}

int AdminCardGrid::_cellHeight(int width, int columns) const {
  // For width 600, 3 columns, gap 12 and ratio 1.5, a cell is 192 wide and 128 high. The lower
  // bound of 0 covers a width smaller than the gaps.
  const qreal cellWidth = (width - (columns - 1) * m_gap) / static_cast<qreal>(columns);
  return std::max(0, static_cast<int>(std::floor(cellWidth / m_aspect)));
}

int AdminCardGrid::heightForWidth(int width) const {
  if (m_cards.isEmpty()) return 0;
  const int columns = std::max(1, m_columnsFor(width));
  // Rounds up, so 7 cards in 3 columns take 3 rows.
  const int rows = (static_cast<int>(m_cards.size()) + columns - 1) / columns;
  return rows * _cellHeight(width, columns) + (rows - 1) * m_gap;
}

QSize AdminCardGrid::sizeHint() const {
  const int w = width() > 0 ? width() : 600;
  return {w, heightForWidth(w)};
}

void AdminCardGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _arrange(event->size().width());
}

void AdminCardGrid::_arrange(int width) {
  const int columns = std::max(1, m_columnsFor(width));
  const int cellHeight = _cellHeight(width, columns);
  if (columns != m_columns) {
    for (QWidget* card : m_cards) m_grid->removeWidget(card);
    // The layout keeps columns it once had; a stretch left on them would hold empty space after
    // going from 4 columns to 2.
    for (int c = 0; c < m_grid->columnCount(); ++c) m_grid->setColumnStretch(c, 0);
    for (int i = 0; i < m_cards.size(); ++i) m_grid->addWidget(m_cards.at(i), i / columns, i % columns);
    for (int c = 0; c < columns; ++c) m_grid->setColumnStretch(c, 1);
    m_columns = columns;
  }
  if (cellHeight != m_cellHeight) {
    m_cellHeight = cellHeight;
    for (QWidget* card : m_cards) card->setFixedHeight(cellHeight);
  }
  const int height = heightForWidth(width);
  // Fixing the height causes another resize, so it is done only when the value differs.
  if (minimumHeight() != height || maximumHeight() != height) setFixedHeight(height);
}
