#pragma once

#include "core/l10n/bi_text.h"

#include <QRgb>

#include <functional>

class QMenu;

// Adds an entry to a row's menu in an ink of its own (a red "Delete"), which a plain menu item cannot
// take; choosing it closes the menu and runs `run`.
void addMenuEntry(QMenu* menu, BiText text, QRgb ink, std::function<void()> run);
