#pragma once

#include "shared/widgets/app_dialog.h"

#include <QCoroTask>
#include <QString>

// "Board Exam Revision": the pack's revision points per concept and the items marked very important
// for the board exam, read when it opens.
namespace exam_revision {

inline constexpr QSize kMaxSize{720, 640};

// Reads the pack's revision files and opens the dialog over `context`'s window without blocking; null
// when there is no context to show it over.
AppDialog* open(QWidget* context, const QString& chapterTitle, const QString& packFolder);

}  // namespace exam_revision

// Shows the revision and completes when it is closed (at once when `context` is gone).
QCoro::Task<> showExamRevision(QWidget* context, QString chapterTitle, QString packFolder);
