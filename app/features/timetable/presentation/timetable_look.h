#pragma once

#include "core/theme/app_tokens.h"

#include <QRgb>

// The timetable's look. Today's schedule rows: a break, the running period, one that has ended, one to
// come.
namespace TimetableLook {
inline constexpr QRgb scheduleBreak = AppColors::warning;
inline constexpr QRgb scheduleCurrent = AppColors::primary;
inline constexpr QRgb schedulePast = AppColors::inactive;
inline constexpr QRgb scheduleUpcoming = AppColors::secondary;
}  // namespace TimetableLook

// The builder's tile of each kind of slot; a period without its teacher yet stands out in purple.
namespace SlotInk {
inline constexpr QRgb period = AppColors::primary;
inline constexpr QRgb periodWithoutTeacher = AppAccents::purple;
inline constexpr QRgb breakShort = 0xFFFFA000;
inline constexpr QRgb lunch = AppColors::warning;
inline constexpr QRgb assembly = AppColors::success;
inline constexpr QRgb game = AppColors::secondary;
inline constexpr QRgb exam = AppColors::danger;
}  // namespace SlotInk

// Today's timeline: its kinds of entry, its time column and its rail.
namespace TimelineInk {
inline constexpr QRgb breakOrAssembly = 0xFF9E9E9E;  // grey
inline constexpr QRgb teacher = AppColors::success;  // green
inline constexpr QRgb chapterFinished = AppAccents::purple;  // purple
inline constexpr QRgb timeText = 0xFF757575;  // the time column and the subtitles, grey
inline constexpr QRgb rail = 0xFFE0E0E0;  // the thin line down to the next entry
}  // namespace TimelineInk

// The printed timetable: the brand blue of its header row and rule, one pale fill per kind of period so
// that the kinds stand apart on paper, and the greys and purple of its small lines.
namespace TimetablePrintInk {
inline constexpr QRgb header = AppColors::primary;  // header row, rule, the teacher sheet's day names
inline constexpr QRgb headerText = AppColors::onDark;  // on the header row
inline constexpr QRgb noPeriod = 0xFFF5F5F5;  // a day shorter than the grid
inline constexpr QRgb exam = AppColors::dangerFill;
inline constexpr QRgb assembly = 0xFFE8F5E9;
inline constexpr QRgb game = 0xFFE0F2F1;
inline constexpr QRgb breakTime = 0xFFFFF3E0;
inline constexpr QRgb aiTeacher = AppColors::reviewFill;
inline constexpr QRgb lesson = AppColors::infoFill;  // any other period
inline constexpr QRgb emptyMark = AppColors::inactive;  // the "—" of a cell without a period
inline constexpr QRgb aiTeacherInk = AppAccents::purple;  // the "AI Teacher" line
inline constexpr QRgb roomInk = 0xFF616161;
inline constexpr QRgb generatedInk = 0xFF757575;  // the "Generated:" date
inline constexpr QRgb freeDayInk = 0xFF9E9E9E;  // the "—" of a day the teacher has free
inline constexpr QRgb text = AppColors::printInk;
inline constexpr QRgb border = AppColors::printInk;
}  // namespace TimetablePrintInk
