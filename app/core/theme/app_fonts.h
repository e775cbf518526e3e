#pragma once

#include <QFont>
#include <QStringList>

// The program's fonts: Noto Sans for Latin text with Noto Sans Devanagari behind it for Hindi, and the
// Material icon font for icons.
class AppFonts {
 public:
  // Adds the installed Noto and icon fonts to the application's font database. Safe to call repeatedly;
  // returns false when the Latin or the Devanagari face could not be found.
  static bool ensureLoaded();

  // The family list every text style carries, first choice first.
  static QStringList families();
  // A text font of `pixelSize` logical pixels and CSS-like `weight` (100..900).
  static QFont font(qreal pixelSize, int weight = 400);
  // The icon font at `pixelSize`.
  static QFont iconFont(qreal pixelSize);
  static QString iconFamily();
};
