#pragma once

#include <QPointer>
#include <QWidget>

class QKeyEvent;

// Shows its child and turns the remote's keys that nothing inside the page consumed into remote actions
// for RemoteController. Never takes focus itself; keys typed into a text field are left alone.
class RemoteKeyListener : public QWidget {
  Q_OBJECT
 public:
  explicit RemoteKeyListener(QWidget* child, QWidget* parent = nullptr);

  QWidget* child() const { return m_child; }

  // True when the event was taken as a remote action (and is then accepted). `context` is a widget of the
  // window the key arrived in.
  static bool handleKey(QKeyEvent* event, const QWidget* context);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void watchWindow();

  QPointer<QWidget> m_child;
  QPointer<QWidget> m_window;
};
