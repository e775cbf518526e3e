#pragma once

#include <QWidget>

// What the window shows while the stores open, and wherever a routed page is missing: the brand's
// blue gradient with a white progress ring in its centre. Constant, so it draws at once.
class BootstrapSplash : public QWidget {
 public:
  explicit BootstrapSplash(QWidget* parent = nullptr);

  // The gradient every start-up screen shares, top to bottom.
  static void paintGradient(QPainter& painter, const QRect& rect);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
