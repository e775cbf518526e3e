#pragma once

#include "kit/date_time.h"
#include "shared/widgets/app_text.h"

#include <QList>
#include <QString>

class ActionButton;
class AppCard;
class PageColumn;
class QVBoxLayout;
class QWidget;
class TextField;

// Pieces the NGO's pages share.

// Texts typed by visitors are shown as they are, never as markup.
AppText* ngoPlainText(const QString& text, AppTextOptions options = {});

// An empty area added to `column` for a list's rows.
QVBoxLayout* ngoListArea(PageColumn* column);

// A single-line field added to `column`, its label the same in both languages.
TextField* ngoTextField(PageColumn* column, const char* label, const char* name);

// Hides, then drops every row of a list (a row still shown while it waits for deletion would paint).
void ngoClearList(QVBoxLayout* list);

// "5/3/2026": day, month and year without leading zeros.
QString ngoDayText(const kit::LocalDateTime& at);

// A centred line of secondary text, what a list shows while it holds nothing.
AppText* ngoEmptyText(const QString& text);

// A write's button: disabled, with its spinner, while the write runs.
void ngoSetBusy(ActionButton* button, bool busy);

// A list row on a card named `name`: `lead` (none when null), a column of `lines`, and `ends` after it, each
// centred in the row's height.
AppCard* ngoRowCard(const QString& name, QWidget* lead, const QList<QWidget*>& lines, const QList<QWidget*>& ends);
