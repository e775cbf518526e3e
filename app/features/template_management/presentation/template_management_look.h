#pragma once

#include "core/theme/app_tokens.h"

#include <QRgb>

// The fixed inks of printed templates: the codes are always black, and an image box without its
// image shows a light grey border.
namespace TemplateInk {
inline constexpr QRgb code = AppColors::printInk;
inline constexpr QRgb placeholder = 0xFFBDBDBD;  // grey 189
}  // namespace TemplateInk
