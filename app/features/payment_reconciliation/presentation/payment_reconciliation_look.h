#pragma once

#include "core/theme/app_tokens.h"

// The verification result's own look: a light green card for a genuine document, a light red one else.
namespace ReconciliationLook {

inline constexpr QRgb authenticFill = 0xFFE8F5E9;
inline constexpr QRgb authenticInk = AppColors::success;
inline constexpr QRgb notFoundFill = AppColors::dangerFill;
inline constexpr QRgb notFoundInk = AppColors::danger;
inline constexpr int resultIcon = 32;
inline constexpr int resultLabelWidth = 90;
inline constexpr int resultQrSide = 120;

}  // namespace ReconciliationLook
