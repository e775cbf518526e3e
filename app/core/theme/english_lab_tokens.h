#pragma once

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

// The English lab's conversation: the student's words on the deep brand blue at the right, the coach's
// on white at the left with its feedback line, a red microphone while listening.
namespace AppColors {
inline constexpr QRgb labStudentBubble = brandDeep;
inline constexpr QRgb labCoachBubble = surface;
inline constexpr QRgb labCoachBubbleEdge = outlineVariant;
inline constexpr QRgb labFeedback = warningInk;
inline constexpr QRgb labMicListening = dangerBright;
inline constexpr QRgb labMicIdle = primary;
}  // namespace AppColors
