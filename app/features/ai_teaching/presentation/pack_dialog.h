#pragma once

#include "shared/widgets/app_dialog.h"

#include <QCoroTask>
#include <QSize>

// The read-only dialogs over a lesson pack: at most `maxSize`, closed by their button, by Escape or by a
// press anywhere on the window beneath them (which goes no further).
namespace pack_dialog {

struct Options {
  BiText title;
  QString chapterTitle;  // under the title
  QWidget* content = nullptr;
  QString name = {};  // names the dialog and its "Done" button (`name`Done)
  QSize maxSize = {};
};

// Opens the dialog, with its "Done" button, over `context`'s window without blocking; it deletes itself
// when closed.
AppDialog* open(QWidget* context, Options options);

// Completes when `dialog` has closed or gone away.
QCoro::Task<> closed(AppDialog* dialog);

}  // namespace pack_dialog
