#pragma once

#include <QAbstractButton>

// The way out of kiosk mode that lies over the board: a white exit-fullscreen icon on a dark
// translucent square.
class KioskExitButton : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kSide = 48;
  // Distance from the top and right edges of the board.
  static constexpr int kInset = 8;

  explicit KioskExitButton(QWidget* parent = nullptr);

  QSize sizeHint() const override { return {kSide, kSide}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _applyTooltip();
};
