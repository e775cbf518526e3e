#pragma once

#include <QList>
#include <QMargins>

#include <optional>

class QWidget;

namespace LayoutTools {

// Takes every widget and item out of `area`'s layout; the widgets are hidden now and deleted later (one
// of them may be the widget whose event is being handled).
void clearLater(QWidget* area);

// Lays `overlay` (a child of `window`) over the whole of it, on top of everything, and keeps it so as
// the window is resized: the pages that open over the current one without the route table.
void coverWindow(QWidget* overlay, QWidget* window);

// A box holding `content` in its middle, between stretches above and below (a spinner or a message
// filling a page's body); its layout's margins are `margins` when given, else the style's.
QWidget* centredBox(QWidget* content, std::optional<QMargins> margins = std::nullopt);

// A list row: `leading` and `trailing` (either may be null) centred on the row's height at its ends, and
// `middle` taking the room between them, `spacing` apart.
QWidget* listRow(QWidget* leading, QWidget* middle, QWidget* trailing, int spacing);
// Lines of text (or any widgets) stacked tightly, `spacing` apart.
QWidget* stackedLines(const QList<QWidget*>& lines, int spacing);

}  // namespace LayoutTools
