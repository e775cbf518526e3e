/*
 * Decides whether an acting user may hand on a set of keys and whether that user may manage
 * another person. Key checks enter through requireKeysWithin, which rejects unknown keys and then
 * compares the rest with what downwardKeys allows the role. Checks on people enter through
 * mayManage, which combines identity, role rank and reach. The require functions throw StateError,
 * the others only answer, and no state is kept between calls.
 */
#include "core/admin/domain/admin_access.h"

#include "core/admin/domain/state_error.h"
#include "core/auth/domain/rbac/role_inheritance.h"
#include "core/auth/domain/role_hierarchy.h"

// Walks the chain from its teacher end up to the role's own place. In a chain of five, a role at
// index 2 collects entries 4, 3 and 2.
PermissionSet AdminAccess::downwardKeys(UserRole role) {
  if (role == UserRole::superAdmin) return RoleInheritance::allModuleKeys();
  const QList<UserRole> chain = RoleInheritance::chainOf(UserRole::teacher);  // superAdmin ... teacher
  const qsizetype from = chain.indexOf(role);
  PermissionSet keys;
  // indexOf gives -1 for a role outside the chain; without this return the loop would go on to
  // index -1.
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
  // Runs first so that a misspelt key is reported as unknown and not as unauthorized.
  requireKnownKeys(keys);
  const PermissionSet allowed = downwardKeys(actor);
  for (const QString& key : keys) {
    if (!allowed.contains(key)) {
      throw StateError(QStringLiteral("Not authorized to give permission ") + key);
    }
  }
}

bool AdminAccess::reaches(const AppUser& actor, const std::optional<QString>& targetSchool,
                          const std::optional<QString>& targetNgo) {
  switch (actor.role) {
    case UserRole::superAdmin:
    // These two roles need no school of their own, and a target without a school is still passed
    // on, as an empty string.
    case UserRole::ngoAdmin:
      return RoleHierarchy::canAccessSchool(actor.ngoId, actor.role, actor.schoolId,
                                            targetSchool.value_or(QString()), targetNgo);
    default: {
      // The stand-in "school_001" of a profile without a school must not match another such profile.
      const std::optional<QString> own = actor.storedSchoolId();
      if (!own || !targetSchool) return false;
      return RoleHierarchy::canAccessSchool(actor.ngoId, actor.role, *own, *targetSchool, targetNgo);
    }
  }
}

bool AdminAccess::reaches(const AppUser& actor, const ManagedUser& target) {
  return reaches(actor, target.storedSchoolId(), target.ngoId);
}

bool AdminAccess::mayManage(const AppUser& actor, const ManagedUser& target) {
  // The uid test keeps actors from managing their own account, whatever the role rule says.
  return target.uid != actor.uid && RoleHierarchy::canManageRole(actor.role, target.role) &&
         reaches(actor, target);
}

void AdminAccess::requireMayManage(const AppUser& actor, const ManagedUser& target) {
  if (!mayManage(actor, target)) throw StateError(QStringLiteral("Not authorized to manage ") + target.name);
}
