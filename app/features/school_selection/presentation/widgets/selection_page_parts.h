#pragma once

#include "core/theme/app_icon.h"
#include "core/l10n/bi_text.h"

#include <QString>

class BrandText;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// Pieces the school-choice pages share: one scrolling column with the page margins, headings, and text
// fields sized for the display mode.
namespace SelectionPageParts {

// Widest the column grows; on wider windows (a smart board) it stays centred.
inline constexpr int kMaxColumnWidth = 1100;

// A scroll area whose content is one column with the standard page padding; `column` receives its layout.
QScrollArea* scrollingColumn(QVBoxLayout** column);
BrandText* heading(BiText text, QWidget* parent);
// A line edit with the display mode's font and height, and an icon before the text when given.
QLineEdit* textField(const QString& placeholder, QWidget* parent, AppIcon leadingIcon = AppIcon());
// `field` with a caption above it.
QWidget* labelled(BiText label, QWidget* field, QWidget* parent);
// A message line (an empty result, a missing school).
BrandText* message(BiText text, QWidget* parent);
// A small caption over a field.
BrandText* caption(BiText text, QWidget* parent);
// A white rounded card with a soft shadow, for content of its own.
QWidget* card(QWidget* parent);
// Deletes every widget and item of `area`'s layout.
void clearArea(QWidget* area);
// The message shown when a school query failed.
QString loadFailedMessage();

}  // namespace SelectionPageParts
