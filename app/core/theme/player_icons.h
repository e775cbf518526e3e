#pragma once

// The glyphs of the players' controls (pause, skip, pen off, zoom, ...): one definition, so that a
// file may show several players. Kept apart from the common icon set, which nearly every screen
// includes.
#include "core/theme/app_icon.h"

namespace AppIcons {
inline constexpr AppIcon pause{0xe034};
inline constexpr AppIcon skipNext{0xe044};
inline constexpr AppIcon skipPrevious{0xe045};
inline constexpr AppIcon videoFile{0xeb87};
inline constexpr AppIcon editOff{0xe950};
inline constexpr AppIcon speed{0xe9e4};
inline constexpr AppIcon zoomIn{0xe8ff};
inline constexpr AppIcon zoomOut{0xe900};
inline constexpr AppIcon fitScreen{0xea10};
}  // namespace AppIcons
