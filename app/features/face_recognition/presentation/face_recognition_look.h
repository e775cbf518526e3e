#pragma once

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

#include <QRgb>

// The look of the camera page and the face screens.
namespace FaceInk {
// The camera page and the face screens.
inline constexpr QRgb cameraPage = AppColors::videoBlack;  // the black page and its title bar
inline constexpr QRgb promptStrip = 0xFF1B263B;  // the dark blue strip over the live image
inline constexpr QRgb errorText = AppColors::inactive;  // the light grey error text
inline constexpr QRgb capture = AppAccents::purple;  // the purple capture button
inline constexpr QRgb groupScan = AppAccents::pink;  // the deep pink group-attendance button
inline constexpr QRgb recognised = AppColors::success;  // the green line of the last match
inline constexpr QRgb emptyTile = AppColors::mutedFill;  // a sample tile without a photo
inline constexpr QRgb emptyTileBorder = AppColors::inactive;
inline constexpr QRgb emptyTileIcon = 0xFF9E9E9E;
}  // namespace FaceInk
