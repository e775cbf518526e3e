#pragma once

#include "shared/widgets/action_button.h"

// The outlined action button: white with a border and label in its tone's colour (the brand blue by
// default). Without an action it looks the same and a tap does nothing.
class CommonSecondaryButton : public ActionButton {
  Q_OBJECT
 public:
  CommonSecondaryButton(BiText label, std::function<void()> action, ButtonOptions options = {},
                        QWidget* parent = nullptr);

 protected:
  // It has no loading state: the label always shows and taps always run.
  bool loadingBlocksTaps() const override { return false; }
  bool disabledWithoutAction() const override { return false; }
  QFont labelFont() const override;
  void paintEvent(QPaintEvent* event) override;
};
