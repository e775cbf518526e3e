#pragma once

#include "core/theme/app_tokens.h"

#include <QRgb>

// The printed student ID card: its green frame and bands, red details, grey labels, the photo box's
// fill, and the QR code's ink.
namespace StudentIdCardInk {
inline constexpr QRgb green = 0xFF1B7A3D;
inline constexpr QRgb darkGreen = 0xFF14602F;
inline constexpr QRgb red = 0xFFC0182B;
inline constexpr QRgb grey = 0xFF444444;
inline constexpr QRgb lightGrey = AppColors::mutedFill;
inline constexpr QRgb ink = AppColors::printInk;
}  // namespace StudentIdCardInk
