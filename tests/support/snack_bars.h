#pragma once

// The snack bar a page last showed over its window, as the page tests read it.
#include "shared/widgets/app_snack_bar.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace lumora::test {

// The text of the snack bar shown over `window`, empty when there is none (or no window).
inline QString snackText(const QWidget* window) {
  AppSnackBar* bar = window ? AppSnackBar::current(window) : nullptr;
  return bar ? bar->text() : QString();
}

// The same, but only while the bar is on screen: one that has gone counts as none.
inline QString visibleSnackText(const QWidget* window) {
  AppSnackBar* bar = window ? AppSnackBar::current(window) : nullptr;
  return bar && bar->isVisible() ? bar->text() : QString();
}

// The background of the snack bar shown over `window`; invalid when there is none.
inline QColor snackColour(const QWidget* window) {
  AppSnackBar* bar = window ? AppSnackBar::current(window) : nullptr;
  return bar ? bar->background() : QColor();
}

}  // namespace lumora::test
