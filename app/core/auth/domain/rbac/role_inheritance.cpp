/*
 * Builds a role's keys in two steps: chainOf names the roles that contribute, and
 * permissionsForRole merges their base sets in that order, dropping duplicates. The set of
 * superAdmin is computed from the module table, so a module or action added there appears without
 * a change here. The other sets are literal texts that must match the form permissionKey produces,
 * since nothing here checks them.
 */
#include "core/auth/domain/rbac/role_inheritance.h"

#include "core/auth/domain/app_module.h"

PermissionSet RoleInheritance::allModuleKeys() {
  PermissionSet all;
  for (AppModule module : AppModuleX::values()) {
    for (PermissionAction action : AppModuleX::availableActions(module))
      all.insert(permissionKey(module, action));
  }
  return all;
}

// parent, student and publicUser have no keys of their own. The switch has no default, so a
// compiler can warn when a new role is not handled.
PermissionSet RoleInheritance::baseSetOf(UserRole role) {
  switch (role) {
    case UserRole::teacher:
      return {"attendance.view", "attendance.create", "exam.view",
              "exam.edit",       "student.view",      "reports.view"};
    case UserRole::teacherAdmin:
      return {"attendance.edit", "attendance.export", "exam.create",  "exam.approve",
              "student.create",  "student.edit",      "teacher.view", "reports.export"};
    case UserRole::principal:
      return {"fees.view",         "fees.create",    "fees.edit",        "fees.approve",
              "fees.export",       "library.view",   "library.create",   "library.edit",
              "library.delete",    "inventory.view", "inventory.create", "inventory.edit",
              "inventory.delete",  "teacher.create", "teacher.edit",     "student.delete",
              "reports.print",     "hostel.view",    "transport.view",   "certificates.create",
              "certificates.print"};
    case UserRole::ngoAdmin: return {"reports.export", "reports.print"};
    case UserRole::superAdmin: return allModuleKeys();
    case UserRole::parent:
    case UserRole::student:
    case UserRole::publicUser: return {};
  }
  return {};
}

QList<UserRole> RoleInheritance::chainOf(UserRole role) {
  static const QList<UserRole> chain{UserRole::superAdmin, UserRole::ngoAdmin, UserRole::principal,
                                     UserRole::teacherAdmin, UserRole::teacher};
  // indexOf gives -1 for a role outside the chain, which then stands alone. principal is at 2, so
  // first(3) returns superAdmin, ngoAdmin and principal.
  const qsizetype at = chain.indexOf(role);
  if (at < 0) return {role};
  return chain.first(at + 1);
}

PermissionSet RoleInheritance::permissionsForRole(UserRole role) {
  PermissionSet keys;
  for (UserRole link : chainOf(role)) keys.insertAll(baseSetOf(link));
  return keys;
}
