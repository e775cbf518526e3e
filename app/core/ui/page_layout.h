#pragma once

#include <QMargins>

class QWidget;

class PageLayout {
 public:
  static constexpr int kWidePageMinWidth = 900;

  // The equal padding of a page on all four sides, by the width of its window.
  static QMargins pagePadding(const QWidget* context);
  static int pagePaddingForWidth(int windowWidth) { return windowWidth >= kWidePageMinWidth ? 20 : 16; }
};
