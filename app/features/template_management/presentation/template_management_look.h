#pragma once

#include "core/theme/app_tokens.h"

#include <QRgb>

// The fixed inks of printed templates: the codes are always black, and an image box without its
// image shows a light grey border.
namespace TemplateInk {
inline constexpr QRgb code = AppColors::printInk;
inline constexpr QRgb placeholder = AppColors::inactive;  // grey 189
}  // namespace TemplateInk

// The designer's canvas and the preview's ground.
namespace TemplateDesignInk {
inline constexpr QRgb ground = 0xFFF5F5F5;         // the canvas and the preview behind the document
inline constexpr QRgb canvasOutline = 0xFF9E9E9E;  // grey 500
inline constexpr QRgb boxFill = 0x4DFFFFFF;        // white at 30 %
inline constexpr QRgb selectedOutline = 0xFF2196F3;
inline constexpr QRgb otherOutline = 0xB3FF9800;  // orange at 70 %
inline constexpr QRgb boxText = AppColors::printInk;
}  // namespace TemplateDesignInk

// The four text colours the designer offers, by the value a field stores.
struct TemplateTextColour {
  const char* name;
  const char* hex;
};
inline constexpr TemplateTextColour kTemplateTextColours[] = {
    {"Black", "#000000"}, {"Blue", "#1565C0"}, {"Red", "#C62828"}, {"Green", "#2E7D32"}};

// The management page's demo tools card: a pale green ground.
namespace TemplateManagementInk {
inline constexpr QRgb demoCard = 0xFFE8F5E9;        // green 50
inline constexpr QRgb demoCardBorder = 0xFFA5D6A7;  // green 200
}  // namespace TemplateManagementInk
