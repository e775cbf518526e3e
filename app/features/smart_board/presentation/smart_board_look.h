#pragma once

#include "core/theme/app_tokens.h"

#include <QRgb>

// The smart board's look. The class register: its chip, panel and tab, and its chip while the register
// shows.
namespace SmartBoardLook {
inline constexpr QRgb classRegister = AppAccents::purple;
inline constexpr QRgb classRegisterOpen = 0xFFAB47BC;
}  // namespace SmartBoardLook

// The chapter video player's and the notes viewer's look: the dark panel, the veil, the flash, the
// badge and the inks of their tool strips.
namespace VideoPlayerInk {
inline constexpr QRgb panel = AppColors::videoBlack;  // behind the picture and the placeholders
inline constexpr QRgb panelText = AppColors::onDarkDim;  // the placeholders' texts
inline constexpr QRgb veil = 0x8C000000;  // black at 55 % over a video not started yet
inline constexpr QRgb startButton = 0xFF43A047;  // the large green play button of the veil
inline constexpr QRgb flash = AppColors::scrim;  // the 72 px circle of the play and pause flash
inline constexpr QRgb badge = 0x99000000;  // "Part 1/2"
inline constexpr QRgb controlIcon = AppColors::onDark;  // the control bar's symbols
inline constexpr QRgb controlWash = AppColors::onDarkChipHover;
inline constexpr QRgb doneAccent = AppColors::successOnPanel;  // the Done symbol, green accent
inline constexpr QRgb controlStrip = AppColors::scrim;  // behind the control bar and the tool strips
inline constexpr QRgb currentTool = 0xFFFFEB3B;  // yellow: the current tool, colour ring
inline constexpr QRgb idleTool = 0x8AFFFFFF;  // dimmed white
inline constexpr QRgb faintRing = 0x42FFFFFF;
inline constexpr QRgb widthCell = AppColors::onDarkChipHover;  // the current width's cell
inline constexpr QRgb widthDot = AppColors::onDark;
inline constexpr QRgb speedCurrent = 0xFF1E88E5;  // the current speed in the menu, bold blue
inline constexpr QRgb seekTrack = 0x66FFFFFF;  // the standard controls' seek bar
inline constexpr QRgb seekDone = AppColors::onDark;
inline constexpr QRgb tabDot = 0xFF43A047;  // a content tab that has content
inline constexpr QRgb overlayNone = AppColors::transparent;
}  // namespace VideoPlayerInk

// The live class: its period banner and the quick test's chip.
namespace LiveClassInk {
inline constexpr QRgb bannerCalm = AppColors::brandDeep;  // the period banner with more than 7 minutes left
inline constexpr QRgb bannerEnding = AppColors::danger;  // the period banner in its last 7 minutes
inline constexpr QRgb quickTest = AppColors::danger;  // the quick test's chip
}  // namespace LiveClassInk
