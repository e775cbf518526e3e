#pragma once

class QWidget;

// A request to go back from `from` (the mouse's back button, a page's own back control): offered to
// the page frame and then the chrome host around `from`, innermost first; the first that takes it ends
// it. Left to the default, the router pops when it can. True when something happened.
bool requestBack(QWidget* from);
