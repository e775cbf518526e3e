#pragma once

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

// What the video players add to the look system: the black behind a video and the shade of their
// control bars over it.
namespace AppColors {
inline constexpr QRgb videoBlack = 0xFF000000;
inline constexpr QRgb videoShade = 0xD0000000;
}  // namespace AppColors
