#pragma once

#include <QColor>

// Text colour choice by WCAG 2.0 relative luminance and contrast ratio.
class ContrastUtils {
 public:
  static constexpr QRgb kNearBlack = 0xFF0A1628;

  // White or the near-black, whichever contrasts more with `background`; white on a tie.
  static QColor onBackground(const QColor& background);
  // (lighter luminance + 0.05) / (darker luminance + 0.05), from 1 to 21; alpha is ignored.
  static double contrastRatio(const QColor& a, const QColor& b);
  static double relativeLuminance(const QColor& color);
};
