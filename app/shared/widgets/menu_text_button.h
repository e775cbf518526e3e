#pragma once

#include "core/theme/app_tokens.h"

#include <QRgb>
#include <QToolButton>

class QMenu;

// A short text (such as "1.5x") that opens its menu when tapped, in an ink of the caller's choice: the
// application's style gives tool buttons the primary colour, which a light text on a dark strip must
// override. No arrow is drawn beside the text.
class MenuTextButton : public QToolButton {
  Q_OBJECT
 public:
  MenuTextButton(QRgb ink, QMenu* menu, QWidget* parent = nullptr);

  QRgb ink() const { return m_ink; }

 private:
  QRgb m_ink;
};
