#pragma once

#include <QColor>

// The light theme's palette; every screen takes its colours from here.
namespace AppColors {

inline constexpr QRgb primary = 0xFF1565C0;
inline constexpr QRgb deepBlue = 0xFF0D47A1;
inline constexpr QRgb secondary = 0xFF00838F;
inline constexpr QRgb tertiary = 0xFFFF8F00;
inline constexpr QRgb error = 0xFFC62828;
inline constexpr QRgb surface = 0xFFFFFFFF;
// Filled fields, disabled buttons, the highest surface container, progress tracks.
inline constexpr QRgb fieldFill = 0xFFE8EEF6;
// Chip and navigation indicator background.
inline constexpr QRgb chipFill = 0xFFE8F0FB;
inline constexpr QRgb outline = 0xFF7C8CA5;
// Card borders and dividers.
inline constexpr QRgb outlineVariant = 0xFFCFD9E6;
inline constexpr QRgb onSurface = 0xFF15233D;
inline constexpr QRgb secondaryText = 0xFF44536D;
inline constexpr QRgb disabledText = 0xFF8C99B0;
// Snack bars and tooltips.
inline constexpr QRgb inverseSurface = 0xFF0D2149;
inline constexpr QRgb pageBackground = 0xFFF5F7FA;

inline QColor color(QRgb argb) {
  return QColor::fromRgba(argb);
}

}  // namespace AppColors
