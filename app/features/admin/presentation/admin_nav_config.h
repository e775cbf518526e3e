#pragma once

#include "features/admin/presentation/admin_nav_item.h"

#include <QList>
#include <QString>

#include <optional>

// The console's fixed vocabulary: its sections in order and the rule that finds the section a
// location belongs to.
class AdminNavConfig {
 public:
  AdminNavConfig() = delete;

  // The eleven sections after the dashboard, in the console's order.
  static const QList<AdminNavItem>& masterModules();
  // The dashboard followed by every master module: the sidebar's twelve tiles.
  static const QList<AdminNavItem>& sidebarItems();

  // The section a location belongs to (query and fragment ignored): the item whose route is the path
  // or a "/"-bounded prefix of it, the longest such route winning and the earlier item on a tie.
  // Every path below "/admin/" yields at least the dashboard; none outside the console's sections.
  static std::optional<AdminNavItem> itemForLocation(const QString& location);

  // Whether the tile of `route` is highlighted at `location`: the dashboard only at "/admin" itself,
  // any other section at its route and below it.
  static bool isSelected(const QString& location, const QString& route);

  // Whether an entry (a sidebar tile, a dashboard card or tile) that opens `route` is shown: its screen
  // is built (ScreenEntries) and, for a hub, at least one of the hub's cards shows.
  static bool shows(const ScreenTarget& route);
};
