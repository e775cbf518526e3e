#pragma once

#include "core/theme/app_tokens.h"

#include <QRgb>

// The English lab's conversation: the student's words on the deep brand blue at the right, the coach's
// on white at the left with its feedback line, a red microphone while listening.
namespace EnglishLabLook {
inline constexpr QRgb studentBubble = AppColors::brandDeep;
inline constexpr QRgb coachBubble = AppColors::surface;
inline constexpr QRgb coachBubbleEdge = AppColors::outlineVariant;
inline constexpr QRgb feedback = AppColors::warningInk;
inline constexpr QRgb micListening = AppColors::dangerBright;
inline constexpr QRgb micIdle = AppColors::primary;
}  // namespace EnglishLabLook
