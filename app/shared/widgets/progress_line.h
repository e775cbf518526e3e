#pragma once

#include "core/theme/app_tokens.h"

#include <QWidget>

// A thin determinate progress line (a page load): the done part in one colour role over a track in
// another.
class ProgressLine : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressLine(QRgb track, QRgb done, int height = 3, QWidget* parent = nullptr);

  // `fraction` from 0 to 1.
  void setFraction(qreal fraction);
  qreal fraction() const { return m_fraction; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRgb m_track;
  QRgb m_done;
  qreal m_fraction = 0;
};
