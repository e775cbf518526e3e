#pragma once

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

#include <QRgb>

// The AI teacher's chat card, from the theme's roles: a night-blue card with the user's questions on
// the brand blue and the teacher's answers on a faint white, amber for the detail switch, red for the
// listening microphone.
namespace AiTeacherLook {
inline constexpr QRgb card = AppColors::consoleSurface;
inline constexpr QRgb cardEdge = AppColors::onDarkOutline;
inline constexpr QRgb userBubble = AppColors::primary;
inline constexpr QRgb answerBubble = 0x1AFFFFFF;
inline constexpr QRgb title = AppColors::onDark;
inline constexpr QRgb meta = AppColors::onDarkDim;
inline constexpr QRgb detailOn = AppColors::brandAccentLight;
inline constexpr QRgb button = AppColors::onDarkOutline;
inline constexpr QRgb mic = AppAccents::deepPurple;
inline constexpr QRgb micListening = AppColors::dangerBright;
inline constexpr QRgb send = AppColors::brandSky;
inline constexpr QRgb errorFill = 0x33E53935;
inline constexpr QRgb errorInk = AppColors::dangerOnDark;
inline constexpr QRgb transcript = AppColors::infoFillStrong;
}  // namespace AiTeacherLook

// Sizes of the chat card.
namespace AiTeacherSize {
inline constexpr int bubbleMaxWidth = 320;
inline constexpr int micDiameter = 40;
inline constexpr int sendDiameter = 42;
inline constexpr double circleIconShare = 0.46;
inline constexpr double circleSpinnerShare = 0.42;
inline constexpr int scrollMs = 220;
// The board's control panel shows the card in a strip this high.
inline constexpr int boardStripHeight = 360;
}  // namespace AiTeacherSize
