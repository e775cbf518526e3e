#pragma once

#include <QRect>

namespace host {

// The DPI at which one logical pixel is one physical pixel.
inline constexpr int kBaseDpi = 96;

struct Point {
  int x = 0;
  int y = 0;
};

struct Size {
  int width = 0;
  int height = 0;
};

// The window's outer rectangle in physical pixels for a monitor's DPI: each of
// origin and size multiplied by DPI / 96 and truncated toward zero.
QRect ScaleForDpi(Point origin, Size size, int dpi);

// Qt places top-level windows in device-independent pixels; this turns the
// physical rectangle back into them with the screen's pixel ratio.
QRect ToDeviceIndependent(const QRect& physical, double devicePixelRatio);

}  // namespace host
