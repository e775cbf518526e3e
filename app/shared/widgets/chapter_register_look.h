#pragma once

#include "core/theme/app_tokens.h"

#include <QRgb>

// The chapter register's look: green for a taught chapter, amber for one not yet taught, grey for the
// empty register's text.
namespace ChapterRegisterLook {
inline constexpr QRgb taught = AppColors::success;
inline constexpr QRgb notTaught = 0xFFF9A825;
inline constexpr QRgb empty = 0xFF9E9E9E;
}  // namespace ChapterRegisterLook
