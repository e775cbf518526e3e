/*
 * Paints a step's number or a check in a filled circle whose size follows the display mode. The
 * phase picks both the fill and the content, and a change of phase only repaints.
 */
#include "shared/widgets/step_marker.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "core/ui/ui_scale.h"

#include <QPainter>
#include <QtMath>

StepMarker::StepMarker(int number, QWidget* parent) : QWidget(parent), m_number(number) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StepMarker::setPhase(Phase phase) {
  if (phase == m_phase) return;
  m_phase = phase;
  // A repaint is enough, since the size does not depend on the phase.
  update();
}

qreal StepMarker::_diameter() const {
  return UiScale::isSmartBoard(this) ? 32 : 24;
}

QSize StepMarker::sizeHint() const {
  // Rounding up keeps a fractional diameter from being clipped.
  const int d = qCeil(_diameter());
  return {d, d};
}

void StepMarker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal d = _diameter();
  const QRectF circle((width() - d) / 2, (height() - d) / 2, d, d);
  const bool active = m_phase != Phase::upcoming;
  p.setPen(Qt::NoPen);
  p.setBrush(AppColors::color(active ? AppColors::primary : AppColors::disabledText));
  p.drawEllipse(circle);
  const QColor ink = AppColors::color(AppColors::onDark);
  if (m_phase == Phase::done) {
    AppIcons::check.paint(p, circle, d * 0.7, ink);
    // The check stands in place of the number, so a done step must not reach the text drawing
    // below.
    return;
  }
  p.setPen(ink);
  p.setFont(AppFonts::font(d * 0.5, 700));  // sized by the mark, which follows the display mode
  p.drawText(circle, Qt::AlignCenter, QString::number(m_number));
}
