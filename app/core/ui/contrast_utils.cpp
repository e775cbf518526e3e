/*
 * Chooses between a light and a dark text colour by linearising each colour channel, weighing the
 * three into a luminance and comparing the contrast ratios.
 */
#include "core/ui/contrast_utils.h"

#include "core/theme/app_tokens.h"

#include <algorithm>
#include <cmath>

namespace {
// Channel values up to 10 take the linear branch (10 / 255 is about 0.0392); from 11 on the power
// curve applies.
double channel(int value) {
  const double c = value / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
}  // namespace

double ContrastUtils::relativeLuminance(const QColor& color) {
  const QColor c = color.toRgb();
  return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double ContrastUtils::contrastRatio(const QColor& a, const QColor& b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  // Putting the larger luminance on top makes the argument order irrelevant: black and white give
  // 1.05 / 0.05 = 21 either way.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ContrastUtils::onBackground(const QColor& background) {
  const QColor white = AppColors::color(AppColors::onDark);
  const QColor dark = AppColors::color(AppColors::contrastDark);
  return contrastRatio(white, background) >= contrastRatio(dark, background) ? white : dark;
}
