#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Calls back when the window a widget is shown in changes its size (sizes that follow the window width
// must be recomputed then), also after the widget moves to another window. Owned by the widget.
class WindowResizeWatcher : public QObject {
 public:
  WindowResizeWatcher(QWidget* target, std::function<void()> onResize);

  // Re-lays out and repaints `target` whenever its window's size changes.
  static void relayoutOnResize(QWidget* target);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _rehook();

  QWidget* m_target;
  QPointer<QWidget> m_window;
  std::function<void()> m_onResize;
};
