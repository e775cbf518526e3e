#pragma once

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

// The AI teacher's chat card: a night-blue card with the user's questions on blue and the teacher's
// answers on a faint white, amber for the detail switch, red for the listening microphone.
namespace AppColors {
inline constexpr QRgb aiTeacherCard = 0xFF101A3A;
inline constexpr QRgb aiTeacherCardEdge = 0x24FFFFFF;
inline constexpr QRgb aiTeacherUserBubble = 0xFF1E66D0;
inline constexpr QRgb aiTeacherAnswerBubble = 0x1AFFFFFF;
inline constexpr QRgb aiTeacherTitle = 0xFFFFFFFF;
inline constexpr QRgb aiTeacherMeta = 0xB3FFFFFF;
inline constexpr QRgb aiTeacherDetailOn = 0xFFFFB300;
inline constexpr QRgb aiTeacherButton = 0x24FFFFFF;
inline constexpr QRgb aiTeacherMic = 0xFF3949AB;
inline constexpr QRgb aiTeacherMicListening = 0xFFE53935;
inline constexpr QRgb aiTeacherSend = 0xFF1E88E5;
inline constexpr QRgb aiTeacherErrorFill = 0x33E53935;
inline constexpr QRgb aiTeacherErrorInk = 0xFFFFCDD2;
inline constexpr QRgb aiTeacherTranscript = 0xFFB3E5FC;
}  // namespace AppColors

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
