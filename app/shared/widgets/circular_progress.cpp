/*
 * Draws a ring whose angle is worked out from the clock at each paint, so a late or dropped frame
 * does not slow its turn. The ticker merely asks for repaints, and the show and hide events start
 * and stop it.
 */
#include "shared/widgets/circular_progress.h"

#include "shared/widgets/brand_paint.h"

#include <QPainter>

namespace {
constexpr qreal kTurnMs = 1400;
}

CircularProgress::CircularProgress(QColor color, int diameter, qreal stroke, QWidget* parent)
    : QWidget(parent), m_color(color), m_diameter(diameter), m_stroke(stroke), m_ticker([this] { update(); }) {
  setFixedSize(diameter, diameter);
  setAttribute(Qt::WA_TranslucentBackground);
  m_startMs = ClockTicker::nowMs();
}

void CircularProgress::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Whole turns plus a fraction: 2100 ms after construction gives 1.5.
  const qreal turns = (ClockTicker::nowMs() - m_startMs) / kTurnMs;
  BrandPaint::paintSpinner(p, QRectF(rect()), m_color, m_stroke, turns);
}

// Only a visible ring needs frames.
void CircularProgress::showEvent(QShowEvent*) { m_ticker.start(); }
void CircularProgress::hideEvent(QHideEvent*) { m_ticker.stop(); }
