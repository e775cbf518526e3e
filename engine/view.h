#pragma once

#include <QPointer>
#include <QWidget>

namespace engine {

// The surface the application draws into. The host embeds it as the content of
// its window; the application's root widget always fills it.
class View : public QWidget {
  Q_OBJECT
 public:
  explicit View(QSize size, QWidget* parent = nullptr);

  QWidget* nativeWindow() { return this; }
  QWidget* rootWidget() const { return m_root; }
  void setRootWidget(QWidget* root);

 private:
  QPointer<QWidget> m_root;
};

}  // namespace engine
