#pragma once

#include "core/theme/app_tokens.h"

#include <QFont>
#include <QStringList>

class QWidget;

// The program's fonts: Noto Sans for Latin text with Noto Sans Devanagari behind it for Hindi, and the
// Material icon font for icons.
class AppFonts {
 public:
  // Adds the installed Noto and icon fonts to the application's font database. Safe to call repeatedly;
  // returns false when the Latin or the Devanagari face could not be found.
  static bool ensureLoaded();

  // The family list every text style carries, first choice first.
  static QStringList families();
  // The font of type role `role` for `widget`: its size follows the display mode of the widget's window
  // (for roles that scale with it) and the text scale that applies to the widget, asked anew on every
  // call. Screens and components take every font from here.
  static QFont font(const QWidget* widget, AppTypeRole role);
  // The pixel size font(widget, role) gives.
  static qreal pixelSize(const QWidget* widget, AppTypeRole role);
  // The base face at `pixelSize` logical pixels and CSS-like `weight` (100..900), unscaled: for the
  // application's default font and for drawing without a widget (printing, images).
  static QFont font(qreal pixelSize, int weight = 400);
  // The icon font at `pixelSize`.
  static QFont iconFont(qreal pixelSize);
  static QString iconFamily();
};
