#include "shared/widgets/progress_line.h"

#include <QPainter>

ProgressLine::ProgressLine(QRgb track, QRgb done, int height, QWidget* parent)
    : QWidget(parent), m_track(track), m_done(done) {
  setFixedHeight(height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressLine::setFraction(qreal fraction) {
  m_fraction = qBound(0.0, fraction, 1.0);
  update();
}

void ProgressLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), AppColors::color(m_track));
  p.fillRect(QRectF(0, 0, width() * m_fraction, height()), AppColors::color(m_done));
}
