#pragma once

#include <QColor>

// Colours of the brand components (hero, tiles, sections, cards, buttons).
namespace BrandColors {
inline constexpr QRgb darkNavy = 0xFF0D2149;
inline constexpr QRgb navy = 0xFF14337A;
inline constexpr QRgb blue = 0xFF1565C0;
inline constexpr QRgb deepBlue = 0xFF0D47A1;
inline constexpr QRgb amber = 0xFFFF8F00;
inline constexpr QRgb amberLight = 0xFFFFB300;
inline constexpr QRgb heading = 0xFF15233D;
inline constexpr QRgb secondaryText = 0xFF44536D;
inline constexpr QRgb cardBorder = 0xFFCFD9E6;
inline constexpr QRgb cardShadow = 0x1A0D2149;

inline QColor c(QRgb argb) {
  return QColor::fromRgba(argb);
}
}  // namespace BrandColors
