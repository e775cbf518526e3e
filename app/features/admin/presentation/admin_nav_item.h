#pragma once

#include "core/routing/presentation/screen_target.h"
#include "core/theme/app_icon.h"

#include <QString>

// One section of the super-administrator console: its key, titles, icon and the route it opens.
struct AdminNavItem {
  QString id;
  QString title;
  QString titleHi;
  AppIcon icon;
  ScreenTarget route;

  // The title in the language of the moment.
  QString displayTitle() const;

  bool operator==(const AdminNavItem&) const = default;
};
