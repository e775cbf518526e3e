#pragma once

#include "core/l10n/bi_text.h"
#include "shared/widgets/clock_ticker.h"

#include <QAbstractButton>

#include <functional>

// The animated call-to-action of the AI teacher: a moving warm gradient, a pulsing glow and a passing
// shine on a 2.8-second cycle of the application clock, for as long as the button is shown.
class AiGlowButton : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr qint64 kCycleMs = 2800;

  AiGlowButton(BiText title, BiText subtitle, QString emoji, std::function<void()> action, qreal height,
               QWidget* parent = nullptr);
  ~AiGlowButton() override;

  // The cycle value, 0 to 1, as of the last tick.
  qreal cycleValue() const { return m_value; }
  // The glow's opacity for the current cycle value: 0.45 at the ends, 0.8 halfway.
  qreal glowStrength() const { return glowStrengthAt(m_value); }
  static qreal glowStrengthAt(qreal v);
  bool isAnimating() const { return m_ticker.isRunning(); }
  // The body of the button, inside the room kept for the glow.
  QRectF bodyRect() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void _tick();

  BiText m_title;
  BiText m_subtitle;
  QString m_emoji;
  std::function<void()> m_action;
  qreal m_height;
  qint64 m_startMs;
  qreal m_value = 0;
  ClockTicker m_ticker;
};
