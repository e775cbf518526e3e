/*
 * Compares whole path segments after normalising, so "/admin/users" matches but "/administrator"
 * does not.
 */
#include "core/routing/admin_routes.h"

#include "core/routing/route_path.h"

bool AdminRoutes::isAdminRoute(const QString& location) {
  const std::optional<QString> path = RoutePath::normalise(location);
  return path && (*path == QLatin1String("/admin") || path->startsWith(QLatin1String("/admin/")));
}
