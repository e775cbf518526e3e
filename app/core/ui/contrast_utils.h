#pragma once

#include <QColor>

// Text colour choice by WCAG 2.0 relative luminance and contrast ratio.
class ContrastUtils {
 public:
  // White or the theme's contrast dark, whichever contrasts more with `background`; white on a tie.
  static QColor onBackground(const QColor& background);
  // (lighter luminance + 0.05) / (darker luminance + 0.05), from 1 to 21; alpha is ignored.
  static double contrastRatio(const QColor& a, const QColor& b);
  static double relativeLuminance(const QColor& color);
};
