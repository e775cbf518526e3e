#pragma once

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

#include <QRgb>

// The calendar's look: the colour of each kind of event.
namespace CalendarInk {
// The kinds of calendar event, each its own colour.
inline constexpr QRgb holiday = AppColors::success;  // green
inline constexpr QRgb exam = AppColors::danger;  // red
inline constexpr QRgb nationalDay = AppColors::warning;  // orange
inline constexpr QRgb birthday = AppAccents::purple;  // purple
inline constexpr QRgb schoolEvent = AppColors::primary;  // blue
inline constexpr QRgb reminder = AppAccents::teal;  // teal
inline constexpr QRgb reminderBell = AppColors::warning;  // the orange bell of an upcoming event with a reminder
}  // namespace CalendarInk
