/*
 * Decides what the user list shows and offers. Reach and the right to manage come from
 * AdminAccess, assignable roles from RoleHierarchy; the account's status and role settle the rest.
 * The methods hold no state and can be called in any order.
 */
#include "features/admin/domain/user_management_rules.h"

#include "core/admin/domain/admin_access.h"
#include "core/auth/domain/role_hierarchy.h"

#include <algorithm>

bool UserManagementRules::mayOpen(UserRole role) {
  return RoleHierarchy::canAccessHierarchicalAdmin(role);
}

QList<ManagedUser> UserManagementRules::listed(const AppUser& actor, const QList<ManagedUser>& users,
                                               std::optional<UserRole> role) {
  QList<ManagedUser> kept;
  for (const ManagedUser& u : users) {
    if (role && u.role != *role) continue;
    if (AdminAccess::reaches(actor, u)) kept << u;
  }
  return kept;
}

bool UserManagementRules::isBlocked(const ManagedUser& user) {
  return user.status == UserAccountStatus::disabled || user.status == UserAccountStatus::rejected;
}

QList<ManagedUser> UserManagementRules::filtered(const QList<ManagedUser>& users, UserListFilter filter) {
  if (filter == UserListFilter::all) return users;
  QList<ManagedUser> kept;
  std::copy_if(users.begin(), users.end(), std::back_inserter(kept), isBlocked);
  return kept;
}

// Uses the same test as filtered(), so the count equals the length of the blocked list.
qsizetype UserManagementRules::blockedCount(const QList<ManagedUser>& users) {
  return std::count_if(users.begin(), users.end(), isBlocked);
}

QList<UserAction> UserManagementRules::actionsFor(const AppUser& actor, const ManagedUser& user) {
  if (!AdminAccess::mayManage(actor, user)) return {};
  QList<UserAction> actions;
  // The status picks the leading buttons: a pending account gets approve and reject, an approved
  // one disable, a rejected one approve. The four after them do not depend on the status.
  if (user.status == UserAccountStatus::pending || user.status == UserAccountStatus::rejected)
    actions << UserAction::approve;
  if (user.status == UserAccountStatus::pending) actions << UserAction::reject;
  if (user.status == UserAccountStatus::approved) actions << UserAction::disable;
  actions << UserAction::assignRole << UserAction::deleteForever << UserAction::resetPassword
          << UserAction::remove;
  return actions;
}

QList<UserRole> UserManagementRules::approveRoles(const AppUser& actor, const ManagedUser& user) {
  // The account's own role comes first even if the actor could not assign it. With own role B and
  // assignable A, B, C the result is B, A, C.
  QList<UserRole> roles{user.role};
  for (UserRole r : RoleHierarchy::assignableRoles(actor.role)) {
    if (!roles.contains(r)) roles << r;
  }
  return roles;
}

QList<UserRole> UserManagementRules::assignRoles(const AppUser& actor) {
  return RoleHierarchy::assignableRoles(actor.role);
}

bool UserManagementRules::needsSchool(UserRole role) {
  return role == UserRole::principal || role == UserRole::teacherAdmin;
}

bool UserManagementRules::needsNgo(UserRole role) {
  return role == UserRole::ngoAdmin;
}

QString UserManagementRules::initialSchoolText(const ManagedUser& user) {
  // An account without a stored school and one in the open school both give an empty field, so the
  // open school's id is never offered as text to approve with.
  const QString school = user.storedSchoolId().value_or(QString());
  return school == QStringLiteral("lumora_open") ? QString() : school;
}

QString UserManagementRules::initialNgoText(const ManagedUser& user) {
  return user.ngoId.value_or(QString());
}
