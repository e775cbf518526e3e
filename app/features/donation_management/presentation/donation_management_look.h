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

// The leaderboard's rank badges and the wall's initials.
inline constexpr QRgb rankGold = 0xFFFFD700;
inline constexpr QRgb rankSilver = 0xFFC0C0C0;
inline constexpr QRgb rankBronze = 0xFFCD7F32;
inline constexpr QRgb rankOther = AppColors::successDark;
inline constexpr QRgb wallCircle = AppColors::successDark;
// The transparency chart's sections and its height.
inline constexpr QRgb usedSection = AppColors::warning;
inline constexpr QRgb balanceSection = AppColors::success;
inline constexpr int pieHeight = 200;
inline constexpr qreal pieLabelSize = 11;

}  // namespace DonationLook
