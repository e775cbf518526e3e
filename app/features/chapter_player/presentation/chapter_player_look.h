#pragma once

// The chapter player's look: the inks of its highlight over the PDF, of its debug panel and of its
// glyphs that the common set lacks. Kept apart from the common tokens, which nearly every screen
// includes.
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

#include <QRgb>

namespace ChapterPlayerInk {
// The theme has no primary container or tertiary role: their stand-ins are primary and secondary.
inline constexpr QRgb sentence = AppColors::primary;  // filled at 35 %
inline constexpr qreal sentenceOpacity = 0.35;
inline constexpr QRgb formula = AppColors::secondary;  // outlined
inline constexpr QRgb diagram = AppColors::secondary;  // outlined
inline constexpr QRgb word = AppColors::primary;       // filled at 45 %
inline constexpr qreal wordOpacity = 0.45;
inline constexpr QRgb debugCard = 0xBF000000;  // black at 75 %
inline constexpr QRgb debugText = AppColors::successOnPanel;  // green accent
inline constexpr QRgb redAccent = AppColors::dangerOnPanel;  // the error status and the error view's symbol
inline constexpr QRgb pdfArea = AppColors::documentBackdrop;  // around the pages, and where no PDF is shown
}  // namespace ChapterPlayerInk

