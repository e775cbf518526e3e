#pragma once

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

// Keeps a dialog open against Escape and the window's close button: only its own answers (or the code
// that opened it) end it. For credentials shown once and for work that must not be walked away from.
class KeepOpenFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
      return true;
    if (event->type() == QEvent::Close && !static_cast<QDialog*>(watched)->result()) {
      event->ignore();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};
