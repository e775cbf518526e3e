#pragma once

#include "shared/widgets/action_button.h"

// The orange, full-width action button of the login form, 54 high; a spinner in place of its text
// while the page is busy.
class LoginMainButton : public ActionButton {
  Q_OBJECT
 public:
  static constexpr QRgb kColor = 0xFFFF8F00;
  static constexpr int kHeight = 54;

  LoginMainButton(BiText label, std::function<void()> action, QWidget* parent = nullptr);

 protected:
  qreal minHeight() const override { return kHeight; }
  void paintEvent(QPaintEvent* event) override;
};
