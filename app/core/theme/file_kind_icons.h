#pragma once

#include "core/theme/app_icon.h"

// Glyphs of the icon set for kinds of files and for starring one, kept beside the set so that the
// screens listing files name them from AppIcons like any other.
namespace AppIcons {
inline constexpr AppIcon audioTrack{0xe3a1};
inline constexpr AppIcon insertDriveFile{0xe24d};
inline constexpr AppIcon starBorder{0xe83a};
inline constexpr AppIcon upload{0xf09b};
}  // namespace AppIcons
