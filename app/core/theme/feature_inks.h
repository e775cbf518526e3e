#pragma once

// The colour values of the painted players, the e-book teaching view and the whiteboard, named once
// in the token set; each feature names its own table after these (features hold no colour numbers).

#include "core/theme/app_icon.h"

#include <QRgb>

namespace FeatureInks {
namespace CalendarInk {
// The kinds of calendar event, each its own colour.
inline constexpr QRgb holiday = 0xFF2E7D32;      // green
inline constexpr QRgb exam = 0xFFC62828;         // red
inline constexpr QRgb nationalDay = 0xFFEF6C00;  // orange
inline constexpr QRgb birthday = 0xFF6A1B9A;     // purple
inline constexpr QRgb schoolEvent = 0xFF1565C0;  // blue
inline constexpr QRgb reminder = 0xFF00897B;     // teal
inline constexpr QRgb reminderBell = 0xFFEF6C00;  // the orange bell of an upcoming event with a reminder
}  // namespace CalendarInk
namespace AssemblyInk {
inline constexpr QRgb page = 0xFF0D1B3E;      // the navy behind the whole assembly
inline constexpr QRgb stepIcon = 0xFFFFC107;  // the large amber icon of the current step
inline constexpr QRgb stripDone = 0xFF1565C0;  // the steps up to the current one, in the brand blue
inline constexpr QRgb stripLater = 0x3DFFFFFF;  // the steps after it, faint
}  // namespace AssemblyInk
namespace WhiteboardInk {
inline constexpr QRgb black = 0xFF000000;
inline constexpr QRgb red = 0xFFF44336;  // a new whiteboard's colour
inline constexpr QRgb blue = 0xFF2196F3;
inline constexpr QRgb green = 0xFF4CAF50;
inline constexpr QRgb orange = 0xFFFF9800;
inline constexpr QRgb purple = 0xFF9C27B0;
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb selectedToolWash = 0x1F2196F3;
inline constexpr QRgb idleTool = 0x8A000000;
inline constexpr QRgb swatchBorder = 0xFF9E9E9E;
inline constexpr QRgb toolbarStrip = 0xFFEEEEEE;
inline constexpr QRgb boardWhite = 0xFFFFFFFF;
inline constexpr QRgb overlay = 0x00000000;
}  // namespace WhiteboardInk
namespace ChapterPlayerInk {
inline constexpr QRgb debugCard = 0xBF000000;  // black at 75 %
inline constexpr QRgb debugText = 0xFF69F0AE;  // green accent
inline constexpr QRgb redAccent = 0xFFFF5252;  // the error status and the error view's symbol
inline constexpr QRgb pdfArea = 0xFF5F6B7A;    // around the pages, and where no PDF is shown
}  // namespace ChapterPlayerInk
namespace EbookTeachInk {
inline constexpr QRgb book = 0xFF00897B;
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
inline constexpr QRgb quizBanner = 0xFFE8F0FB;
inline constexpr QRgb quizBannerText = 0xFF0D47A1;
inline constexpr QRgb stop = 0xFFC62828;        // the Pause button, the pen-off symbol
inline constexpr QRgb emptyPdfPane = 0xFF10131A;  // the embedded pane while full screen shows
inline constexpr QRgb pageBadge = 0x8C000000;     // black at 55 % under "Page 3"
inline constexpr QRgb pdfArea = 0xFF5F6B7A;       // around the PDF's pages
inline constexpr QRgb partlyVoiced = 0xFFF3E5F5;
inline constexpr QRgb partlyVoicedText = 0xFF4A148C;
}  // namespace EbookTeachInk
namespace VideoPlayerInk {
inline constexpr QRgb panel = 0xFF000000;           // behind the picture and the placeholders
inline constexpr QRgb panelText = 0xB3FFFFFF;       // the placeholders' texts
inline constexpr QRgb veil = 0x8C000000;            // black at 55 % over a video not started yet
inline constexpr QRgb startButton = 0xFF43A047;     // the large green play button of the veil
inline constexpr QRgb flash = 0x8A000000;           // the 72 px circle of the play and pause flash
inline constexpr QRgb badge = 0x99000000;           // "Part 1/2"
inline constexpr QRgb controlIcon = 0xFFFFFFFF;     // the control bar's symbols
inline constexpr QRgb controlWash = 0x33FFFFFF;
inline constexpr QRgb doneAccent = 0xFF69F0AE;      // the Done symbol, green accent
inline constexpr QRgb controlStrip = 0x8A000000;    // behind the control bar and the tool strips
inline constexpr QRgb currentTool = 0xFFFFEB3B;     // yellow: the current tool, colour ring
inline constexpr QRgb idleTool = 0x8AFFFFFF;        // dimmed white
inline constexpr QRgb faintRing = 0x42FFFFFF;
inline constexpr QRgb widthCell = 0x33FFFFFF;       // the current width's cell
inline constexpr QRgb widthDot = 0xFFFFFFFF;
inline constexpr QRgb speedCurrent = 0xFF1E88E5;    // the current speed in the menu, bold blue
inline constexpr QRgb seekTrack = 0x66FFFFFF;       // the standard controls' seek bar
inline constexpr QRgb seekDone = 0xFFFFFFFF;
inline constexpr QRgb tabDot = 0xFF43A047;          // a content tab that has content
inline constexpr QRgb overlayNone = 0x00000000;
}  // namespace VideoPlayerInk
namespace LiveClassInk {
inline constexpr QRgb bannerCalm = 0xFF0D47A1;    // the period banner with more than 7 minutes left
inline constexpr QRgb bannerEnding = 0xFFC62828;  // the period banner in its last 7 minutes
inline constexpr QRgb quickTest = 0xFFC62828;     // the quick test's chip
}  // namespace LiveClassInk
namespace TimelineInk {
inline constexpr QRgb breakOrAssembly = 0xFF9E9E9E;  // grey
inline constexpr QRgb teacher = 0xFF2E7D32;          // green
inline constexpr QRgb chapterFinished = 0xFF6A1B9A;  // purple
inline constexpr QRgb timeText = 0xFF757575;         // the time column and the subtitles, grey
inline constexpr QRgb rail = 0xFFE0E0E0;             // the thin line down to the next entry
}  // namespace TimelineInk
namespace AttendanceInk {
// The six marks of a day, each its own colour (the register reuses them).
inline constexpr QRgb present = 0xFF2E7D32;  // green
inline constexpr QRgb absent = 0xFFC62828;   // red
inline constexpr QRgb late = 0xFFF57C00;     // orange
inline constexpr QRgb leave = 0xFF1565C0;    // blue
inline constexpr QRgb halfDay = 0xFFE64A19;  // deep orange
inline constexpr QRgb medical = 0xFF6A1B9A;  // purple
}  // namespace AttendanceInk
namespace FaceInk {
// The camera page and the face screens.
inline constexpr QRgb cameraPage = 0xFF000000;   // the black page and its title bar
inline constexpr QRgb promptStrip = 0xFF1B263B;  // the dark blue strip over the live image
inline constexpr QRgb errorText = 0xFFBDBDBD;    // the light grey error text
inline constexpr QRgb capture = 0xFF6A1B9A;      // the purple capture button
inline constexpr QRgb groupScan = 0xFFC2185B;    // the deep pink group-attendance button
inline constexpr QRgb recognised = 0xFF2E7D32;   // the green line of the last match
inline constexpr QRgb emptyTile = 0xFFEEEEEE;    // a sample tile without a photo
inline constexpr QRgb emptyTileBorder = 0xFFBDBDBD;
inline constexpr QRgb emptyTileIcon = 0xFF9E9E9E;
}  // namespace FaceInk
namespace RegisterInk {
// The monthly register's own marks where they differ from the daily screen's, and its paper.
inline constexpr QRgb late = 0xFFE65100;        // dark orange
inline constexpr QRgb halfDay = 0xFFEF6C00;     // orange
inline constexpr QRgb unmarked = 0xFF9E9E9E;    // grey
inline constexpr QRgb paper = 0xFFFFFBF0;       // cream
inline constexpr QRgb sunday = 0xFFFFCDD2;      // light red
inline constexpr QRgb today = 0xFFFFE082;       // the current day's header
inline constexpr QRgb todayWash = 0x33FFC107;   // the current day's cells
inline constexpr QRgb header = 0xFFE3EAF5;      // the other headers
inline constexpr QRgb dimmed = 0xFFBDBDBD;      // the headers of days still to come
inline constexpr QRgb percentMid = 0xFFEF6C00;  // 50 % to below 75 %
}  // namespace RegisterInk
namespace RegisterPrintInk {
// The printed register and its spreadsheet: fixed colours, whatever the screen's look.
inline constexpr QRgb header = 0xFF1565C0;  // blue header row
inline constexpr QRgb sunday = 0xFFC62828;  // a Sunday's header cell in the spreadsheet
inline constexpr QRgb present = 0xFF2E7D32;
inline constexpr QRgb absent = 0xFFC62828;
inline constexpr QRgb leave = 0xFF1565C0;
inline constexpr QRgb halfDay = 0xFFEF6C00;
inline constexpr QRgb medical = 0xFF6A1B9A;
inline constexpr QRgb text = 0xFF000000;
inline constexpr QRgb onHeader = 0xFFFFFFFF;
}  // namespace RegisterPrintInk
namespace EmptyPeriodInk {
inline constexpr QRgb page = 0xFF0D1B3E;  // the navy behind the whole screen
// One accent per session, in the order of the sessions.
inline constexpr QRgb gk = 0xFF1565C0;           // blue
inline constexpr QRgb english = 0xFFC2185B;      // pink
inline constexpr QRgb science = 0xFF6A1B9A;      // purple
inline constexpr QRgb maths = 0xFFEF6C00;        // orange
inline constexpr QRgb environment = 0xFF2E7D32;  // green
inline constexpr QRgb career = 0xFF00838F;       // teal
}  // namespace EmptyPeriodInk
namespace OralExamInk {
inline constexpr QRgb page = 0xFF0D1B3E;       // the navy behind the whole screen
inline constexpr QRgb panel = 0x1FFFFFFF;      // the student card, the question panel, the scoreboard
inline constexpr QRgb matched = 0xFF2E7D32;    // the face is the called student's
inline constexpr QRgb mismatch = 0xFFC62828;   // another student came forward
inline constexpr QRgb unknown = 0xFFEF6C00;    // the face was not recognised
inline constexpr QRgb checking = 0xFF1565C0;   // any other banner
inline constexpr QRgb faceCheckOn = 0xFF66BB6A;  // the face-check toggle while on
inline constexpr QRgb call = 0xFFFFC107;       // the large voice icon while waiting
}  // namespace OralExamInk
}  // namespace FeatureInks
