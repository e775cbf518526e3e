#pragma once

#include "shared/widgets/action_button.h"

// The raised blue action button; pale and flat without an action, a spinner (taps ignored) while loading.
class CommonPrimaryButton : public ActionButton {
  Q_OBJECT
 public:
  CommonPrimaryButton(BiText label, std::function<void()> action, bool loading = false,
                      bool fullWidth = false, std::optional<AppIcon> icon = std::nullopt,
                      QWidget* parent = nullptr);

  // The surface colour as painted: blue, or blue at 45 % without an action.
  QColor surfaceColor() const;
  bool isRaised() const { return hasAction(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};
