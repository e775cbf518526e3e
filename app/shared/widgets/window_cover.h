#pragma once

class QWidget;

namespace WindowCover {

// Shows `view`, a child of a window, over the whole of that window, on top and focused; it keeps the
// window's size as the window is resized. For pages opened over the routed pages, not through the router.
void cover(QWidget* view);

}  // namespace WindowCover
