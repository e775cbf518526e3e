/*
 * Declares a fixed-size spinner that keeps its start time and a ticker, and repaints itself while
 * it is shown.
 */
#pragma once

#include "core/theme/app_tokens.h"
#include "shared/widgets/clock_ticker.h"

#include <QColor>
#include <QWidget>

// An indeterminate progress ring that turns on the application clock.
class CircularProgress : public QWidget {
 public:
  explicit CircularProgress(QColor color = AppColors::color(AppColors::onDark), int diameter = 36, qreal stroke = 4, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {m_diameter, m_diameter}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QColor m_color;
  int m_diameter;
  qreal m_stroke;
  // Set once in the constructor, so a ring hidden and shown again takes the angle the clock gives
  // by then.
  qint64 m_startMs = 0;
  ClockTicker m_ticker;
};
