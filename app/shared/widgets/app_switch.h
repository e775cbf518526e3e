#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track with a round thumb, the brand blue while on. A click (or the space
// key) flips it and emits toggled(); setChecked shows a state without a click.
class AppSwitch : public QAbstractButton {
  Q_OBJECT
 public:
  explicit AppSwitch(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};
