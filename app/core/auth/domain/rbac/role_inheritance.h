#pragma once

#include "core/auth/domain/rbac/permission_set.h"
#include "core/auth/domain/user_role.h"

#include <QList>

// The permission keys each role carries: the base sets of its inheritance chain.
class RoleInheritance {
 public:
  // The role's own keys before inheritance; empty for roles without an entry.
  static PermissionSet baseSetOf(UserRole role);
  // superAdmin, ngoAdmin, principal, teacherAdmin, teacher: a listed role inherits from
  // every role before it; any other role's chain is the role alone.
  static QList<UserRole> chainOf(UserRole role);
  static PermissionSet permissionsForRole(UserRole role);
  // Every key the modules offer, module by module in their action order (45 keys).
  static PermissionSet allModuleKeys();
};
