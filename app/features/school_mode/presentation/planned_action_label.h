#pragma once

#include "core/content_distribution/distribution_models.h"
#include "core/l10n/bi_text.h"

#include <QString>

// What School Mode calls a planned action, in English and Hindi: "New", "Update", "Already Installed",
// "Older — Ignored", "Corrupted".
struct ActionLabel {
  QString english;
  QString hindi;
};
ActionLabel actionLabelOf(PlannedAction action);
BiText labelFor(PlannedAction action);
