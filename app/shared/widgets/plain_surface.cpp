/*
 * Paints one fill, square or rounded, with an optional line at the bottom, all read from m_options
 * on each paint. It can also stop mouse presses from travelling on to its parent.
 */
#include "shared/widgets/plain_surface.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

PlainSurface::PlainSurface(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options)) {
  if (!m_options.name.isEmpty()) setObjectName(m_options.name);
}

void PlainSurface::setFill(QRgb fill) {
  if (fill == m_options.fill) return;
  m_options.fill = fill;
  update();
}

void PlainSurface::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, m_options.radius > 0);
  const QRectF box = rect();
  const qreal r = m_options.radius;
  if (r <= 0) {
    p.fillRect(box, AppColors::color(m_options.fill));
  } else {
    QPainterPath path;
    path.addRoundedRect(box, r, r);
    if (m_options.corners == SurfaceCorners::top) {
      // Square bottom corners: the rounded box with its lower half filled in.
      QPainterPath lower;
      lower.addRect(box.adjusted(0, box.height() / 2, 0, 0));
      path = path.united(lower);
    }
    p.fillPath(path, AppColors::color(m_options.fill));
  }
  if (qAlpha(m_options.bottomRule) > 0) {
    // Smoothing is turned off again after a rounded fill so the line stays sharp; it covers the
    // last pixel row, y = 47 on a surface 48 high.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(AppColors::color(m_options.bottomRule));
    p.drawLine(rect().bottomLeft(), rect().bottomRight());
  }
}

void PlainSurface::mousePressEvent(QMouseEvent* event) {
  if (m_options.swallowsPresses) {
    // An accepted press ends here, whereas QWidget's own handler ignores it and Qt offers it to
    // the parent.
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}
