#pragma once

// The chapter video player's and the notes viewer's look: the dark panel, the veil, the flash, the
// badge and the inks of their tool strips. Kept apart from the common tokens, which nearly every
// screen includes.
#include "core/theme/player_icons.h"

#include <QRgb>

namespace VideoPlayerInk {
inline constexpr QRgb panel = 0xFF000000;           // behind the picture and the placeholders
inline constexpr QRgb panelText = 0xB3FFFFFF;       // the placeholders' texts
inline constexpr QRgb veil = 0x8C000000;            // black at 55 % over a video not started yet
inline constexpr QRgb startButton = 0xFF43A047;     // the large green play button of the veil
inline constexpr QRgb flash = 0x8A000000;           // the 72 px circle of the play and pause flash
inline constexpr QRgb badge = 0x99000000;           // "Part 1/2"
inline constexpr QRgb controlIcon = 0xFFFFFFFF;     // the control bar's symbols
inline constexpr QRgb controlWash = 0x33FFFFFF;
inline constexpr QRgb doneAccent = 0xFF69F0AE;      // the Done symbol, green accent
inline constexpr QRgb controlStrip = 0x8A000000;    // behind the control bar and the tool strips
inline constexpr QRgb currentTool = 0xFFFFEB3B;     // yellow: the current tool, colour ring
inline constexpr QRgb idleTool = 0x8AFFFFFF;        // dimmed white
inline constexpr QRgb faintRing = 0x42FFFFFF;
inline constexpr QRgb widthCell = 0x33FFFFFF;       // the current width's cell
inline constexpr QRgb widthDot = 0xFFFFFFFF;
inline constexpr QRgb speedCurrent = 0xFF1E88E5;    // the current speed in the menu, bold blue
inline constexpr QRgb seekTrack = 0x66FFFFFF;       // the standard controls' seek bar
inline constexpr QRgb seekDone = 0xFFFFFFFF;
inline constexpr QRgb tabDot = 0xFF43A047;          // a content tab that has content
inline constexpr QRgb overlayNone = 0x00000000;
}  // namespace VideoPlayerInk
