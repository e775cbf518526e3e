#pragma once

#include "core/theme/app_tokens.h"

// The donation pages' own look: the dark green of the NGO's totals and the QR sides, and the printed
// certificate's frames.
namespace DonationLook {

inline constexpr QRgb statsBanner = AppColors::successDark;
inline constexpr QRgb onStatsBanner = AppColors::onDark;
inline constexpr QRgb onStatsBannerMuted = AppColors::onDarkMuted;
inline constexpr int donateQrSide = 120;
inline constexpr int cardQrSide = 160;
inline constexpr int donateButtonHeight = 48;
// The certificate's title box and the light frame of its verification block.
inline constexpr QRgb certificateTitleBorder = AppColors::success;
inline constexpr QRgb certificateVerifyBorder = 0xFFE0E0E0;

}  // namespace DonationLook
