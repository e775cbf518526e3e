#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in columns of one width: all in one row while each fits its share of the width
// (as its size hint asks), else in as many columns as fit, down to one item a row. Items keep their
// order, row by row. Its height follows its width.
class EqualColumnsLayout : public QLayout {
 public:
  explicit EqualColumnsLayout(QWidget* parent = nullptr, int horizontalSpacing = 8, int verticalSpacing = 8);
  ~EqualColumnsLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(m_items.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

  // How many columns a width of `width` gives.
  int columnsFor(int width) const;

 private:
  QList<QLayoutItem*> _shown() const;
  int _layout(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> m_items;
  int m_hSpacing;
  int m_vSpacing;
};
