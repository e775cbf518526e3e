#include "shared/widgets/wheel_guard.h"

#include <QEvent>
#include <QWidget>

namespace {

class WheelGuard : public QObject {
 public:
  static WheelGuard& instance() {
    static WheelGuard guard;
    return guard;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    const auto* control = static_cast<QWidget*>(watched);
    if (control->hasFocus()) return false;
    // Left unaccepted, the wheel goes on to the widgets around the control (the scrolling page).
    event->ignore();
    return true;
  }
};

}  // namespace

void guardWheel(QWidget* control) {
  if (!control) return;
  // A wheel focus would hand the control the focus, and with it the wheel, on the first turn.
  if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
  control->installEventFilter(&WheelGuard::instance());
}
