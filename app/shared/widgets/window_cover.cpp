/*
 * Stretches a child view over its parent and keeps it fitted by watching the parent's resize
 * events.
 */
#include "shared/widgets/window_cover.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace {

class WindowCoverFilter final : public QObject {
 public:
  // Owned by the view, so the filter goes when the view is destroyed.
  WindowCoverFilter(QWidget* view, QWidget* window) : QObject(view), m_view(view) { window->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) m_view->setGeometry(static_cast<QWidget*>(watched)->rect());
    // The window still handles its own resize.
    return false;
  }

 private:
  QWidget* m_view;
};

}  // namespace

void WindowCover::cover(QWidget* view) {
  QWidget* window = view ? view->parentWidget() : nullptr;
  if (!window) return;
  new WindowCoverFilter(view, window);
  // The filter sees only later resizes.
  view->setGeometry(window->rect());
  view->raise();
  view->show();
  view->setFocus();
}
