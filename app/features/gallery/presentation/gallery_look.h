#pragma once

#include "core/theme/app_tokens.h"

#include <QRgb>

// The gallery's look: photos seen whole on black, and the dark strip over a tile's foot that carries
// its caption and date.
namespace GalleryLook {
inline constexpr QRgb viewer = AppColors::videoBlack;
inline constexpr QRgb captionStrip = AppColors::scrim;
inline constexpr QRgb captionText = AppColors::onDark;
}  // namespace GalleryLook
