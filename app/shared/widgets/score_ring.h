#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A ring filled to a share (0 to 1) with a text in its middle, both in one colour.
class ScoreRing : public QWidget {
  Q_OBJECT
 public:
  ScoreRing(qreal share, QString centre, QColor color, QWidget* parent = nullptr);

  qreal share() const { return m_share; }
  QString centreText() const { return m_centre; }
  QColor color() const { return m_color; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qreal m_share;
  QString m_centre;
  QColor m_color;
};
