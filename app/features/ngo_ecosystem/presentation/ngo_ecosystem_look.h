#pragma once

#include "core/theme/app_tokens.h"

#include <QRgb>

// The look of the NGO's public pages: the NGO's dark green marks its icons, the gallery's media band and
// the map's panel; a feedback's state has the colour of its chip.
namespace NgoLook {
inline constexpr QRgb mark = AppColors::successDark;
// The gallery card's band: the mark at 15% opacity.
inline constexpr QRgb mediaBand = (mark & 0x00FFFFFFu) | 0x26000000u;
inline constexpr QRgb mapPanel = AppColors::successFill;
inline constexpr QRgb mapPanelBorder = mark;
inline constexpr QRgb feedbackOpen = AppColors::warning;
inline constexpr QRgb feedbackInProgress = AppColors::info;
inline constexpr QRgb feedbackResolved = AppColors::success;
}  // namespace NgoLook
