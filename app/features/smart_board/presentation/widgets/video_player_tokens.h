#pragma once

// The chapter video player's and the notes viewer's look: the dark panel, the veil, the flash, the
// badge and the inks of their tool strips. Kept apart from the common tokens, which nearly every
// screen includes.
#include "core/theme/feature_inks.h"
#include "core/theme/app_icon.h"

#include <QRgb>

namespace VideoPlayerInk {
inline constexpr QRgb panel = FeatureInks::VideoPlayerInk::panel;
inline constexpr QRgb panelText = FeatureInks::VideoPlayerInk::panelText;
inline constexpr QRgb veil = FeatureInks::VideoPlayerInk::veil;
inline constexpr QRgb startButton = FeatureInks::VideoPlayerInk::startButton;
inline constexpr QRgb flash = FeatureInks::VideoPlayerInk::flash;
inline constexpr QRgb badge = FeatureInks::VideoPlayerInk::badge;
inline constexpr QRgb controlIcon = FeatureInks::VideoPlayerInk::controlIcon;
inline constexpr QRgb controlWash = FeatureInks::VideoPlayerInk::controlWash;
inline constexpr QRgb doneAccent = FeatureInks::VideoPlayerInk::doneAccent;
inline constexpr QRgb controlStrip = FeatureInks::VideoPlayerInk::controlStrip;
inline constexpr QRgb currentTool = FeatureInks::VideoPlayerInk::currentTool;
inline constexpr QRgb idleTool = FeatureInks::VideoPlayerInk::idleTool;
inline constexpr QRgb faintRing = FeatureInks::VideoPlayerInk::faintRing;
inline constexpr QRgb widthCell = FeatureInks::VideoPlayerInk::widthCell;
inline constexpr QRgb widthDot = FeatureInks::VideoPlayerInk::widthDot;
inline constexpr QRgb speedCurrent = FeatureInks::VideoPlayerInk::speedCurrent;
inline constexpr QRgb seekTrack = FeatureInks::VideoPlayerInk::seekTrack;
inline constexpr QRgb seekDone = FeatureInks::VideoPlayerInk::seekDone;
inline constexpr QRgb tabDot = FeatureInks::VideoPlayerInk::tabDot;
inline constexpr QRgb overlayNone = FeatureInks::VideoPlayerInk::overlayNone;
}  // namespace VideoPlayerInk
