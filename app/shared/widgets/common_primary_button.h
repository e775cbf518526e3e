#pragma once

#include "shared/widgets/action_button.h"

// The raised action button in its tone's colour (the brand blue by default); pale and flat without an
// action, a spinner (taps ignored) while loading.
class CommonPrimaryButton : public ActionButton {
  Q_OBJECT
 public:
  CommonPrimaryButton(BiText label, std::function<void()> action, ButtonOptions options = {},
                      QWidget* parent = nullptr);

  // The surface colour as painted: the tone, or the tone at 45 % without an action.
  QColor surfaceColor() const;
  bool isRaised() const { return hasAction(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};
