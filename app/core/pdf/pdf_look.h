#pragma once

#include <QRgb>

// The PDF toolkit's own inks: black print, and a table's light header row and grid lines. They are the
// screens' field fill and outline colours; the toolkit sits below the theme and may not include it.
namespace PdfLook {
inline constexpr QRgb ink = 0xFF000000;
inline constexpr QRgb tableHeaderFill = 0xFFE8EEF6;
inline constexpr QRgb tableGrid = 0xFFCFD9E6;
}  // namespace PdfLook
