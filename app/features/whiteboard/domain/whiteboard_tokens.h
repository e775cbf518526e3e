#pragma once

// The whiteboard's look: the inks of its toolbar and the glyphs of its tools. Kept apart from the
// common tokens and icon set, which nearly every screen includes.
#include "core/theme/app_icon.h"
#include "core/theme/feature_inks.h"

#include <QRgb>

// The whiteboard's inks, its toolbar swatches in order, and the toolbar's own colours.
namespace WhiteboardInk {
inline constexpr QRgb black = FeatureInks::WhiteboardInk::black;
inline constexpr QRgb red = FeatureInks::WhiteboardInk::red;
inline constexpr QRgb blue = FeatureInks::WhiteboardInk::blue;
inline constexpr QRgb green = FeatureInks::WhiteboardInk::green;
inline constexpr QRgb orange = FeatureInks::WhiteboardInk::orange;
inline constexpr QRgb purple = FeatureInks::WhiteboardInk::purple;
inline constexpr QRgb white = FeatureInks::WhiteboardInk::white;
inline constexpr QRgb swatches[] = {black, red, blue, green, orange, purple, white};
// The selected tool's icon and the 12 % wash behind it; the other tools' icons.
inline constexpr QRgb selectedTool = blue;
inline constexpr QRgb selectedToolWash = FeatureInks::WhiteboardInk::selectedToolWash;
inline constexpr QRgb idleTool = FeatureInks::WhiteboardInk::idleTool;
// The border of the swatch that is not the current colour.
inline constexpr QRgb swatchBorder = FeatureInks::WhiteboardInk::swatchBorder;
inline constexpr QRgb toolbarStrip = FeatureInks::WhiteboardInk::toolbarStrip;
// The page's board and the overlays' clear one.
inline constexpr QRgb boardWhite = FeatureInks::WhiteboardInk::boardWhite;
inline constexpr QRgb overlay = FeatureInks::WhiteboardInk::overlay;
}  // namespace WhiteboardInk

