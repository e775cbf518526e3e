#pragma once

#include <QString>

class QWidget;

// A dialog's message in a scrolling box, as plain text; its label is named `name`.
QWidget* scrollingDialogText(const QString& text, const QString& name);
