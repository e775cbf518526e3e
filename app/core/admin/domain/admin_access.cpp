#include "core/admin/domain/admin_access.h"

#include "core/admin/domain/state_error.h"
#include "core/auth/domain/rbac/role_inheritance.h"
#include "core/auth/domain/role_hierarchy.h"

PermissionSet AdminAccess::downwardKeys(UserRole role) {
  if (role == UserRole::superAdmin) return RoleInheritance::allModuleKeys();
  const QList<UserRole> chain = RoleInheritance::chainOf(UserRole::teacher);  // superAdmin ... teacher
  const qsizetype from = chain.indexOf(role);
  PermissionSet keys;
  if (from < 0) return keys;
  for (qsizetype i = chain.size() - 1; i >= from; --i) keys.insertAll(RoleInheritance::baseSetOf(chain[i]));
  return keys;
}

void AdminAccess::requireKnownKeys(const PermissionSet& keys) {
  const PermissionSet known = RoleInheritance::allModuleKeys();
  for (const QString& key : keys) {
    if (!known.contains(key)) throw StateError(QStringLiteral("Unknown permission ") + key);
  }
}

void AdminAccess::requireKeysWithin(UserRole actor, const PermissionSet& keys) {
  requireKnownKeys(keys);
  const PermissionSet allowed = downwardKeys(actor);
  for (const QString& key : keys) {
    if (!allowed.contains(key)) {
      throw StateError(QStringLiteral("Not authorized to give permission ") + key);
    }
  }
}

bool AdminAccess::mayManage(const AppUser& actor, const ManagedUser& target) {
  return target.uid != actor.uid && RoleHierarchy::canManageRole(actor.role, target.role) &&
         RoleHierarchy::canAccessSchool(actor.ngoId, actor.role, actor.schoolId, target.schoolId,
                                        target.ngoId);
}

void AdminAccess::requireMayManage(const AppUser& actor, const ManagedUser& target) {
  if (!mayManage(actor, target)) throw StateError(QStringLiteral("Not authorized to manage ") + target.name);
}
