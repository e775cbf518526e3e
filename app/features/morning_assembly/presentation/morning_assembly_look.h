#pragma once

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

#include <QRgb>

// The morning assembly's look: its navy page, the current step's icon and the strip of steps.
namespace AssemblyInk {
inline constexpr QRgb page = AppColors::consoleSurface;  // the navy behind the whole assembly
inline constexpr QRgb stepIcon = AppAccents::amber;  // the large amber icon of the current step
inline constexpr QRgb stripDone = AppColors::primary;  // the steps up to the current one, in the brand blue
inline constexpr QRgb stripLater = AppColors::onDarkTrack;  // the steps after it, faint
}  // namespace AssemblyInk
