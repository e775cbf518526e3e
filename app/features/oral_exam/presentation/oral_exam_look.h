#pragma once

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

#include <QRgb>

// The oral examiner's look: its navy page, its panels and the banners of the face check.
namespace OralExamInk {
inline constexpr QRgb page = AppColors::consoleSurface;  // the navy behind the whole screen
inline constexpr QRgb panel = AppColors::onDarkChip;  // the student card, the question panel, the scoreboard
inline constexpr QRgb matched = AppColors::success;  // the face is the called student's
inline constexpr QRgb mismatch = AppColors::danger;  // another student came forward
inline constexpr QRgb unknown = AppColors::warning;  // the face was not recognised
inline constexpr QRgb checking = AppColors::primary;  // any other banner
inline constexpr QRgb faceCheckOn = 0xFF66BB6A;  // the face-check toggle while on
inline constexpr QRgb call = AppAccents::amber;  // the large voice icon while waiting
}  // namespace OralExamInk
