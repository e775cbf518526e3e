#pragma once

#include "shared/widgets/app_card.h"

#include <functional>

class QMouseEvent;

// A card that runs its action when tapped anywhere outside the buttons it holds (an item of a list
// that opens it, beside its own menu).
class TappableCard : public AppCard {
  Q_OBJECT
 public:
  TappableCard(std::function<void()> onTap, Options options = {}, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> m_onTap;
};
