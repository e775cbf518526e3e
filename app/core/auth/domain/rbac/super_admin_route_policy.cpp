/*
 * Looks up the screen of the normalised path first, then the screens above it. A location that
 * cannot be normalised is no school operation.
 */
#include "core/auth/domain/rbac/super_admin_route_policy.h"

#include "core/routing/route_path.h"
#include "core/routing/screen_access.h"

bool SuperAdminRoutePolicy::isSchoolOperation(const QString& location) {
  const std::optional<QString> path = RoutePath::normalise(location);
  if (!path) return false;
  if (const ScreenAccess* access = ScreenAccessTable::find(*path); access && access->schoolOperation) return true;
  // A location below a screen that declares its sub-locations school operations too.
  for (qsizetype cut = path->lastIndexOf(QLatin1Char('/')); cut > 0; cut = path->lastIndexOf(QLatin1Char('/'), cut - 1)) {
    const ScreenAccess* above = ScreenAccessTable::find(path->left(cut));
    if (above && above->schoolOperationBelow) return true;
  }
  return false;
}
