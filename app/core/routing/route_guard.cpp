#include "core/routing/route_guard.h"

#include "core/auth/domain/rbac/role_inheritance.h"
#include "core/auth/domain/rbac/super_admin_route_policy.h"
#include "core/routing/admin_routes.h"
#include "core/routing/route_path.h"
#include "core/routing/screen_access.h"
#include "core/school_context/domain/school_context_guard.h"

#include <QList>

namespace {

// The guard asks on every navigation and for every drawer entry; the role sets never change.
const PermissionSet& permissionsOf(UserRole role) {
  static const QList<PermissionSet> byRole = [] {
    QList<PermissionSet> sets;
    for (UserRole r : UserRoleX::values()) sets.append(RoleInheritance::permissionsForRole(r));
    return sets;
  }();
  return byRole.at(static_cast<qsizetype>(role));
}

}  // namespace

std::optional<QString> RouteGuard::redirect(AuthPhase phase, std::optional<UserRole> role,
                                            const SelectedSchoolState& school, const QString& location,
                                            bool mustChangePassword) {
  const std::optional<QString> path = RoutePath::normalise(location);
  const bool isPublic = path && isPublicPath(*path);

  if (phase == AuthPhase::loading) {
    if (isPublic) return std::nullopt;
    return QStringLiteral("/");  // the splash page, which waits for the session
  }
  // A session without a user has nobody to grant anything to: it is routed as signed out.
  if (phase == AuthPhase::unauthenticated || !role) {
    if (!isPublic || *path == QLatin1String("/")) return QStringLiteral("/login");
    return std::nullopt;
  }

  if (auto held = _passwordStep(*role, path, mustChangePassword)) return held;
  if (!path) return homeFor(*role);
  if (*path == QLatin1String("/") || *path == QLatin1String("/login")) return homeFor(*role);
  if (!_canAccess(*role, *path)) return homeFor(*role);
  const bool administersSchools = *role == UserRole::superAdmin || *role == UserRole::ngoAdmin;
  // While a restored selection is still loading, it must not be overridden.
  if (administersSchools && !school.isLoading && !school.schoolId &&
      SchoolContextGuard::requiresSchoolContext(*path)) {
    return SchoolContextGuard::schoolSelectRedirect(*path);
  }
  if (*role == UserRole::superAdmin && SuperAdminRoutePolicy::isSchoolOperation(*path)) {
    return QStringLiteral("/admin");
  }
  return std::nullopt;
}

// A login the server made carries a password an administrator has seen: until its user has set their
// own, the password page is the only place to be (signing out leaves it, as the session then has no
// user). Once set, the page has nothing more to offer.
std::optional<QString> RouteGuard::_passwordStep(UserRole role, const std::optional<QString>& path,
                                                 bool mustChangePassword) {
  const bool onPage = path && *path == QLatin1String(kSetPasswordPath);
  if (mustChangePassword) return onPage ? std::nullopt : std::optional<QString>(kSetPasswordPath);
  if (onPage) return homeFor(role);
  return std::nullopt;
}

bool RouteGuard::canOpen(UserRole role, const QString& location) {
  const std::optional<QString> path = RoutePath::normalise(location);
  if (!path || !_canAccess(role, *path)) return false;
  return !(role == UserRole::superAdmin && SuperAdminRoutePolicy::isSchoolOperation(*path));
}

QString RouteGuard::homeFor(UserRole role) {
  for (const ScreenAccessRow& row : ScreenAccessTable::rows()) {
    if (row.access.homeOf.contains(role)) return row.path;
  }
  return QStringLiteral("/");  // a role without a declared home waits on the splash page
}

bool RouteGuard::isPublicPath(const QString& path) {
  const ScreenAccess* access = ScreenAccessTable::find(path);
  return access && access->isPublic;
}

bool RouteGuard::_canAccess(UserRole role, const QString& path) {
  // The two administrator roles are limited by the school-selection and super-administrator
  // steps instead of the role table.
  if (role == UserRole::superAdmin || role == UserRole::ngoAdmin) return true;
  if (!_roleCanAccess(role, path)) return false;
  const QString key = ScreenAccessTable::permissionFor(path);
  return key.isEmpty() || permissionsOf(role).contains(key);
}

bool RouteGuard::_roleCanAccess(UserRole role, const QString& path) {
  if (AdminRoutes::isAdminRoute(path)) return false;
  // A location no screen declares is open to every school role; the router then shows its fault page.
  const ScreenAccess* access = ScreenAccessTable::find(path);
  return !access || access->roles.contains(role);
}
