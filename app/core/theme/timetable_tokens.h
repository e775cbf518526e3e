#pragma once

#include "core/theme/app_icon.h"

#include <QRgb>

// The printed timetable: the brand blue of its header row and rule, one pale fill per kind of period so
// that the kinds stand apart on paper, and the greys and purple of its small lines.
namespace TimetablePrintInk {
inline constexpr QRgb header = 0xFF1565C0;      // header row, rule, the teacher sheet's day names
inline constexpr QRgb headerText = 0xFFFFFFFF;  // on the header row
inline constexpr QRgb noPeriod = 0xFFF5F5F5;    // a day shorter than the grid
inline constexpr QRgb exam = 0xFFFFEBEE;
inline constexpr QRgb assembly = 0xFFE8F5E9;
inline constexpr QRgb game = 0xFFE0F2F1;
inline constexpr QRgb breakTime = 0xFFFFF3E0;
inline constexpr QRgb aiTeacher = 0xFFF3E5F5;
inline constexpr QRgb lesson = 0xFFE3F2FD;        // any other period
inline constexpr QRgb emptyMark = 0xFFBDBDBD;     // the "—" of a cell without a period
inline constexpr QRgb aiTeacherInk = 0xFF6A1B9A;  // the "AI Teacher" line
inline constexpr QRgb roomInk = 0xFF616161;
inline constexpr QRgb generatedInk = 0xFF757575;  // the "Generated:" date
inline constexpr QRgb freeDayInk = 0xFF9E9E9E;    // the "—" of a day the teacher has free
inline constexpr QRgb text = 0xFF000000;
inline constexpr QRgb border = 0xFF000000;
}  // namespace TimetablePrintInk
