#pragma once

class QWidget;

namespace LayoutTools {

// Takes every widget and item out of `area`'s layout; the widgets are hidden now and deleted later (one
// of them may be the widget whose event is being handled).
void clearLater(QWidget* area);

}  // namespace LayoutTools
