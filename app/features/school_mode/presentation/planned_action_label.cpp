/*
 * Names a planned action in English and Hindi; labelFor wraps the same pair in a BiText, so both
 * forms agree.
 */
#include "features/school_mode/presentation/planned_action_label.h"

ActionLabel actionLabelOf(PlannedAction action) {
  switch (action) {
    case PlannedAction::installNew: return {QStringLiteral("New"), QStringLiteral("नया")};
    case PlannedAction::update: return {QStringLiteral("Update"), QStringLiteral("अपडेट")};
    case PlannedAction::skipSame: return {QStringLiteral("Already Installed"), QStringLiteral("पहले से इंस्टॉल")};
    case PlannedAction::ignoreOlder: return {QStringLiteral("Older — Ignored"), QStringLiteral("पुराना — नज़रअंदाज़")};
    // Falls to the return below, which also answers for a value that has no case here.
    case PlannedAction::rejectCorrupted: break;
  }
  return {QStringLiteral("Corrupted"), QStringLiteral("खराब")};
}

BiText labelFor(PlannedAction action) {
  const ActionLabel label = actionLabelOf(action);
  return BiText(label.english, label.hindi);
}
