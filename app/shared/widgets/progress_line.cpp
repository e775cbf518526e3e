/*
 * Draws a track with either a done part or a moving segment over it. The existence of m_sweep is
 * the running state: while it exists the fraction is kept but not drawn, and it shows again after
 * the stop.
 */
#include "shared/widgets/progress_line.h"

#include <QPainter>
#include <QVariantAnimation>

ProgressLine::ProgressLine(QRgb track, QRgb done, int height, QWidget* parent)
    : QWidget(parent), m_track(track), m_done(done) {
  setFixedHeight(height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressLine::setFraction(qreal fraction) {
  m_fraction = qBound(0.0, fraction, 1.0);
  update();
}

void ProgressLine::setRunning(bool running) {
  if (running == isRunning()) return;
  if (!running) {
    // Deleting the animation also drops its connection, so no further repaints come from it.
    delete m_sweep;
    m_sweep = nullptr;
    update();
    return;
  }
  m_sweep = new QVariantAnimation(this);
  m_sweep->setStartValue(0.0);
  m_sweep->setEndValue(1.0);
  m_sweep->setDuration(1200);
  m_sweep->setLoopCount(-1);
  connect(m_sweep, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  m_sweep->start();
}

void ProgressLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), AppColors::color(m_track));
  if (m_sweep) {
    // A third of the track long, entering at the left and leaving at the right.
    const qreal length = width() / 3.0;
    // On a track 300 wide the segment is 100 long and its left edge runs from -100 to 300, hidden
    // at both ends, so the loop restarts unseen.
    const qreal at = m_sweep->currentValue().toReal() * (width() + length) - length;
    p.fillRect(QRectF(at, 0, length, height()), AppColors::color(m_done));
    return;
  }
  p.fillRect(QRectF(0, 0, width() * m_fraction, height()), AppColors::color(m_done));
}
