#pragma once

#include <QWidget>

// The round mark before a step's title in a vertical stepper: the step's number, or a check once the
// step is done; filled in the brand blue while the step is active (done or current), grey after it.
class StepMarker : public QWidget {
  Q_OBJECT
 public:
  enum class Phase { upcoming, current, done };

  explicit StepMarker(int number, QWidget* parent = nullptr);

  void setPhase(Phase phase);
  Phase phase() const { return m_phase; }
  int number() const { return m_number; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qreal _diameter() const;

  int m_number;
  Phase m_phase = Phase::upcoming;
};
