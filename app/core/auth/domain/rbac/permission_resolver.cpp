/*
 * Merges the extras that are present into the role's keys. A key already there keeps its place, so
 * the merge order affects only the result's order.
 */
#include "core/auth/domain/rbac/permission_resolver.h"

#include "core/auth/domain/rbac/role_inheritance.h"

PermissionSet PermissionResolver::resolve(UserRole role, const PermissionExtras& extras) {
  PermissionSet keys = RoleInheritance::permissionsForRole(role);
  for (const auto* extra :
       {&extras.templateKeys, &extras.customKeys, &extras.temporaryKeys, &extras.overrideKeys}) {
    if (*extra) keys.insertAll(**extra);
  }
  return keys;
}
