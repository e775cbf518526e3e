/*
 * Answers questions of rank, account creation, management and school access from fixed tables and
 * switches, without stored state. levelOf supplies the rank and assignableRoles the creation
 * lists; canCreateRole and canManageRole are derived from them. Rank alone therefore grants
 * nothing: a teacher outranks a student but has an empty creation list and can neither create nor
 * manage one.
 */
#include "core/auth/domain/role_hierarchy.h"

int RoleHierarchy::levelOf(UserRole role) {
  switch (role) {
    case UserRole::superAdmin: return 1;
    case UserRole::ngoAdmin: return 2;
    case UserRole::principal: return 3;
    case UserRole::teacherAdmin: return 4;
    case UserRole::teacher: return 5;
    case UserRole::parent: return 6;
    case UserRole::student: return 7;
    case UserRole::publicUser: return 99;
  }
  return 99;
}

// The comparison is strict, so a role is not higher than itself.
bool RoleHierarchy::isHigherThan(UserRole a, UserRole b) {
  return levelOf(a) < levelOf(b);
}

bool RoleHierarchy::canCreateRole(UserRole actor, UserRole target) {
  return assignableRoles(actor).contains(target);
}

// The lists are static because the method returns a reference; a list local to the call would be
// gone when the caller reads it.
const QList<UserRole>& RoleHierarchy::assignableRoles(UserRole actor) {
  // The order of each list is the order of the choices on screen.
  static const QList<UserRole> bySuperAdmin{UserRole::ngoAdmin, UserRole::principal};
  static const QList<UserRole> byNgoAdmin{UserRole::principal};
  static const QList<UserRole> byPrincipal{UserRole::teacherAdmin, UserRole::teacher, UserRole::parent,
                                           UserRole::student};
  static const QList<UserRole> byTeacherAdmin{UserRole::teacher, UserRole::student, UserRole::parent};
  static const QList<UserRole> none;
  switch (actor) {
    case UserRole::superAdmin: return bySuperAdmin;
    case UserRole::ngoAdmin: return byNgoAdmin;
    case UserRole::principal: return byPrincipal;
    case UserRole::teacherAdmin: return byTeacherAdmin;
    case UserRole::teacher:
    case UserRole::parent:
    case UserRole::student:
    case UserRole::publicUser: return none;
  }
  return none;
}

bool RoleHierarchy::canManageRole(UserRole actor, UserRole target) {
  if (actor == target) return false;
  if (!isHigherThan(actor, target)) return false;
  if (canCreateRole(actor, target)) return true;
  // Indirect management: the actor creates someone who may in turn reach the target's level.
  const int targetLevel = levelOf(target);
  // With superAdmin (1) and teacher (5), no direct creation applies, but superAdmin may create
  // ngoAdmin, whose level 2 is not below the target's, so the answer is true. For parent and
  // student the list is empty and the loop leaves false.
  for (UserRole created : assignableRoles(actor)) {
    if (levelOf(created) <= targetLevel) return true;
  }
  return false;
}

// The actor's role decides which ids count: superAdmin needs none, ngoAdmin uses the NGO ids, and
// school staff use the school ids.
bool RoleHierarchy::canAccessSchool(const std::optional<QString>& actorNgoId, UserRole actorRole,
                                    const QString& actorSchoolId, const QString& targetSchoolId,
                                    const std::optional<QString>& targetNgoId) {
  switch (actorRole) {
    case UserRole::superAdmin: return true;
    case UserRole::ngoAdmin:
      // Without both NGO ids there is nothing to tell the schools apart by.
      if (actorNgoId && targetNgoId) return *actorNgoId == *targetNgoId;
      return true;
    case UserRole::principal:
    case UserRole::teacherAdmin:
    // The ids are compared exactly as passed, case included, and the NGO ids play no part.
    case UserRole::teacher: return actorSchoolId == targetSchoolId;
    case UserRole::parent:
    case UserRole::student:
    case UserRole::publicUser: return false;
  }
  return false;
}

// Runs from level 1 to level 7. PermissionMatrix::creationMatrix takes the first four entries as
// its creating roles, so a reordering changes the rows it shows.
QList<UserRole> RoleHierarchy::hierarchyOrder() {
  return {UserRole::superAdmin, UserRole::ngoAdmin, UserRole::principal, UserRole::teacherAdmin,
          UserRole::teacher,    UserRole::parent,   UserRole::student};
}

// These are the same four roles that have a non-empty list in assignableRoles, but the two are
// kept separately: a role given a list there must also be added here to get access.
bool RoleHierarchy::canAccessHierarchicalAdmin(UserRole role) {
  switch (role) {
    case UserRole::superAdmin:
    case UserRole::ngoAdmin:
    case UserRole::principal:
    case UserRole::teacherAdmin: return true;
    default: return false;
  }
}
