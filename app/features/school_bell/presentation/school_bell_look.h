#pragma once

#include "core/theme/app_tokens.h"

#include <QRgb>

// The school bell's look: the emergency card (its fill, border and ink) and the marks of the day's plan
// (an announcement made, one still to come).
namespace SchoolBellLook {
inline constexpr QRgb sirenFill = AppColors::danger;
inline constexpr QRgb sirenBorder = 0xFF8E0000;
inline constexpr QRgb onSiren = AppColors::onDark;
inline constexpr QRgb announced = AppColors::success;
inline constexpr QRgb planned = AppColors::primary;
}  // namespace SchoolBellLook
