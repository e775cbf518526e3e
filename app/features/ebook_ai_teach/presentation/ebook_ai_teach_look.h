#pragma once

// The e-book AI teaching view's look: the colour of each kind of passage, the chalkboard, the
// highlight, the banners and the glyphs the common set lacks. Kept apart from the common tokens,
// which nearly every screen includes.
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

#include <QRgb>

namespace EbookTeachInk {
// One colour per kind of passage, in the order of the kinds (book, explain, real life, trick, mistake,
// exam tip, worked example, practice, summary); it fills the badge and tints the row.
inline constexpr QRgb book = AppAccents::teal;
inline constexpr QRgb explain = 0xFF3949AB;
inline constexpr QRgb realLife = 0xFF43A047;
inline constexpr QRgb trick = 0xFF7B1FA2;
inline constexpr QRgb mistake = 0xFFE53935;
inline constexpr QRgb examTip = 0xFFFB8C00;
inline constexpr QRgb worked = 0xFF00ACC1;
inline constexpr QRgb practice = 0xFFD81B60;
inline constexpr QRgb summary = 0xFF5E35B1;

inline constexpr QRgb chalkboard = 0xFF1E4034;
inline constexpr QRgb chalkboardBorder = 0xFF3A6B57;
inline constexpr QRgb chalk = 0xFFF3F7E8;
inline constexpr QRgb spoken = 0x8CFFE352;  // behind the sentence being spoken
inline constexpr QRgb quizBanner = AppColors::chipFill;
inline constexpr QRgb quizBannerText = AppColors::primaryInk;
inline constexpr QRgb stop = AppColors::danger;  // the Pause button, the pen-off symbol
inline constexpr QRgb emptyPdfPane = 0xFF10131A;  // the embedded pane while full screen shows
inline constexpr QRgb pageBadge = 0x8C000000;  // black at 55 % under "Page 3"
inline constexpr QRgb pdfArea = AppColors::documentBackdrop;  // around the PDF's pages
// The theme has no tertiary role: the partly-voiced banner takes the pale purple of the trick kind.
inline constexpr QRgb partlyVoiced = AppColors::reviewFill;
inline constexpr QRgb partlyVoicedText = AppAccents::darkPurple;
}  // namespace EbookTeachInk

