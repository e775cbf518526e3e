#pragma once

#include "core/theme/app_tokens.h"

#include <QRgb>

// The AI glow button's look: the orange of its glow, and the purple, orange and amber of the gradient
// that sweeps over it.
namespace AiGlowLook {
inline constexpr QRgb glow = 0xFFFF9800;
inline constexpr QRgb sweepStart = 0xFF7B1FA2;
inline constexpr QRgb sweepOrange = AppColors::warning;
inline constexpr QRgb sweepAmber = AppAccents::amber;
}  // namespace AiGlowLook
