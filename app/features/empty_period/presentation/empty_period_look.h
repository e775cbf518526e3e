#pragma once

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

#include <QRgb>

// The empty-period screen's look: its navy page and one accent per session.
namespace EmptyPeriodInk {
inline constexpr QRgb page = AppColors::consoleSurface;  // the navy behind the whole screen
// One accent per session, in the order of the sessions.
inline constexpr QRgb gk = AppColors::primary;  // blue
inline constexpr QRgb english = AppAccents::pink;  // pink
inline constexpr QRgb science = AppAccents::purple;  // purple
inline constexpr QRgb maths = AppColors::warning;  // orange
inline constexpr QRgb environment = AppColors::success;  // green
inline constexpr QRgb career = AppColors::secondary;  // teal
}  // namespace EmptyPeriodInk
