#pragma once

#include "core/theme/app_tokens.h"

#include <QRgb>

// The import pages' look, from the theme's roles: the tonal buttons (template and exports) in the teal
// (grey while there is nothing to export) beside the outlined file buttons in the brand blue, and the small type of the preview and report.
namespace BulkImportLook {
inline constexpr QRgb tonalInk = AppAccents::teal;
inline constexpr QRgb idleInk = AppColors::mutedText;
inline constexpr AppTypeRole reportLine = AppType::caption.weighted(400);
inline constexpr AppTypeRole tileSubtitle = AppType::caption.sized(11).weighted(400);
inline constexpr int stateIcon = 20;
inline constexpr int deleteIcon = 18;
}  // namespace BulkImportLook
