#pragma once

// The look system's dialogs open over the application (app tests only: it needs the app library).
#include "shared/widgets/app_dialog.h"

#include <QApplication>
#include <QString>

namespace lumora::test {

// The visible dialog named `name` (its object name is `name` + "Dialog"), or null.
inline AppDialog* openDialog(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* d = qobject_cast<AppDialog*>(w);
    if (d && d->isVisible() && d->objectName() == name + QStringLiteral("Dialog")) return d;
  }
  return nullptr;
}

// Deletes every dialog still open (a test's tear-down).
inline void deleteOpenDialogs() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<AppDialog*>(w)) delete w;
  }
}

}  // namespace lumora::test
