#pragma once

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

// What the video players add to the look system: the black behind a video, the shade of their
// control bars over it, and the glyphs of their controls.
namespace AppColors {
inline constexpr QRgb videoBlack = 0xFF000000;
inline constexpr QRgb videoShade = 0xD0000000;
}  // namespace AppColors

namespace AppIcons {
inline constexpr AppIcon editOff{0xe950};
inline constexpr AppIcon pause{0xe034};
inline constexpr AppIcon skipNext{0xe044};
inline constexpr AppIcon skipPrevious{0xe045};
}  // namespace AppIcons
