#pragma once

class QWidget;

// The mouse wheel over a value control (a drop-down, a slider, a spin box) belongs to the page that
// scrolls under the pointer until the control has focus: otherwise scrolling a long page changes
// whatever control passes under the pointer, and the changed value is saved. The control takes focus
// by a click or the keyboard, not by the wheel. One shared filter serves every guarded control.
void guardWheel(QWidget* control);
