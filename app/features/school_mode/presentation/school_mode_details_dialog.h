#pragma once

#include "core/content_distribution/auto_import_service.h"
#include "core/l10n/bi_text.h"

class AppDialog;
class QWidget;

// The details of one drive: a row per plan in plan order with the action's symbol, the package's chapter
// (its file name when it names none, as a package that failed verification) and its version and action,
// or why it failed. Opened over `context`'s window; it deletes itself when closed.
class SchoolModeDetailsDialog {
 public:
  static constexpr int kListSide = 420;

  static AppDialog* open(QWidget* context, const AutoImportReport& report);

  // The row's two texts for a plan.
  static QString titleOf(const PlannedInstall& plan);
  static BiText subtitleOf(const PlannedInstall& plan);
};
