#pragma once

#include <QWidget>

// The product mark: an amber rounded square with a school icon, optionally followed by the product name.
class BrandMark : public QWidget {
  Q_OBJECT
 public:
  explicit BrandMark(qreal size, bool withText = false, QWidget* parent = nullptr);

  qreal markSize() const { return m_size; }
  bool withText() const { return m_withText; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont nameFont() const;
  QFont taglineFont() const;

  qreal m_size;
  bool m_withText;
};
