#pragma once

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

#include <QRgb>

// The attendance look: the six marks of a day (the monthly register and the face attendance reuse
// them), the register's own marks and paper, and the fixed colours of the printed register.
namespace AttendanceInk {
// The six marks of a day, each its own colour (the register reuses them).
inline constexpr QRgb present = AppColors::success;  // green
inline constexpr QRgb absent = AppColors::danger;  // red
inline constexpr QRgb late = AppColors::warning;  // orange
inline constexpr QRgb leave = AppColors::primary;  // blue
inline constexpr QRgb halfDay = AppAccents::deepOrange;  // deep orange
inline constexpr QRgb medical = AppAccents::purple;  // purple
}  // namespace AttendanceInk

namespace RegisterInk {
// The monthly register's own marks where they differ from the daily screen's, and its paper.
inline constexpr QRgb late = AppColors::warningDark;  // dark orange
inline constexpr QRgb halfDay = AppColors::warning;  // orange
inline constexpr QRgb unmarked = AppColors::disabledText;  // grey
inline constexpr QRgb paper = AppColors::paperSheet;  // cream
inline constexpr QRgb sunday = AppColors::dangerOnDark;  // light red
inline constexpr QRgb today = AppColors::todayFill;  // the current day's header
inline constexpr QRgb todayWash = AppColors::todayWash;  // the current day's cells
inline constexpr QRgb header = AppColors::fieldFill;  // the other headers
inline constexpr QRgb dimmed = AppColors::inactive;  // the headers of days still to come
inline constexpr QRgb percentMid = AppColors::warning;  // 50 % to below 75 %
}  // namespace RegisterInk

namespace RegisterPrintInk {
// The printed register and its spreadsheet: fixed colours, whatever the screen's look.
inline constexpr QRgb header = AppColors::primary;  // blue header row
inline constexpr QRgb sunday = AppColors::danger;  // a Sunday's header cell in the spreadsheet
inline constexpr QRgb present = AppColors::success;
inline constexpr QRgb absent = AppColors::danger;
inline constexpr QRgb leave = AppColors::primary;
inline constexpr QRgb halfDay = AppColors::warning;
inline constexpr QRgb medical = AppAccents::purple;
inline constexpr QRgb text = AppColors::printInk;
inline constexpr QRgb onHeader = AppColors::onDark;
}  // namespace RegisterPrintInk
