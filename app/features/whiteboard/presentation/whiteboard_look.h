#pragma once

// The whiteboard's look: the inks of its toolbar and the glyphs of its tools. Kept apart from the
// common tokens and icon set, which nearly every screen includes.
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

#include <QRgb>

// The whiteboard's inks, its toolbar swatches in order, and the toolbar's own colours.
namespace WhiteboardInk {
inline constexpr QRgb black = AppColors::printInk;
inline constexpr QRgb red = 0xFFF44336;  // a new whiteboard's colour
inline constexpr QRgb blue = 0xFF2196F3;
inline constexpr QRgb green = 0xFF4CAF50;
inline constexpr QRgb orange = 0xFFFF9800;
inline constexpr QRgb purple = 0xFF9C27B0;
inline constexpr QRgb white = AppColors::surface;
inline constexpr QRgb swatches[] = {black, red, blue, green, orange, purple, white};
// The selected tool's icon and the 12 % wash behind it; the other tools' icons.
inline constexpr QRgb selectedTool = blue;
inline constexpr QRgb selectedToolWash = 0x1F2196F3;
inline constexpr QRgb idleTool = AppColors::idleIcon;
// The border of the swatch that is not the current colour.
inline constexpr QRgb swatchBorder = 0xFF9E9E9E;
inline constexpr QRgb toolbarStrip = AppColors::mutedFill;
// The page's board and the overlays' clear one.
inline constexpr QRgb boardWhite = AppColors::surface;
inline constexpr QRgb overlay = AppColors::transparent;
}  // namespace WhiteboardInk

