/*
 * Converts window rectangles between pixel units, treating position and size separately, so the
 * right and bottom edges follow from rounded values.
 */
#include "host/window_geometry.h"

#include <cmath>

namespace host {

QRect ScaleForDpi(Point origin, Size size, int dpi) {
  const double scale = dpi / static_cast<double>(kBaseDpi);
  auto scaled = [scale](int value) { return static_cast<int>(value * scale); };
  return QRect(scaled(origin.x), scaled(origin.y), scaled(size.width), scaled(size.height));
}

QRect ToDeviceIndependent(const QRect& physical, double devicePixelRatio) {
  if (devicePixelRatio <= 0) devicePixelRatio = 1.0;
  auto back = [devicePixelRatio](int value) {
    // Rounds to nearest: 100 physical pixels at ratio 1.5 give 67, where truncation would give 66.
    return static_cast<int>(std::lround(value / devicePixelRatio));
  };
  return QRect(back(physical.x()), back(physical.y()), back(physical.width()), back(physical.height()));
}

}  // namespace host
