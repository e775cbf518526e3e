#pragma once

#include "core/admin/domain/managed_user.h"
#include "core/auth/domain/app_user.h"

#include <QList>
#include <QString>

#include <optional>

// What a tile of the user list offers, in the order of its buttons.
enum class UserAction { approve, reject, disable, assignRole, deleteForever, resetPassword, remove };

// The two chips over the user list.
enum class UserListFilter { all, blocked };

// Which accounts the user management screen lists for an administrator, what it offers on each and
// which roles its dialogs offer. The services check the same again before they write.
class UserManagementRules {
 public:
  // Super administrators, NGO administrators, principals and teacher administrators.
  static bool mayOpen(UserRole role);

  // The accounts within the actor's reach, in the given order, kept to `role` when one is given.
  static QList<ManagedUser> listed(const AppUser& actor, const QList<ManagedUser>& users,
                                   std::optional<UserRole> role = std::nullopt);
  // Disabled or rejected.
  static bool isBlocked(const ManagedUser& user);
  static QList<ManagedUser> filtered(const QList<ManagedUser>& users, UserListFilter filter);
  static qsizetype blockedCount(const QList<ManagedUser>& users);

  // The buttons of an account's tile; none for an account the actor may not manage (the actor's own).
  static QList<UserAction> actionsFor(const AppUser& actor, const ManagedUser& user);

  // To approve: the account's own role, then the roles the actor may create, each once.
  static QList<UserRole> approveRoles(const AppUser& actor, const ManagedUser& user);
  // To assign: the roles the actor may create.
  static QList<UserRole> assignRoles(const AppUser& actor);

  // Roles approved only into a real school (the school field).
  static bool needsSchool(UserRole role);
  // Roles approved only with an NGO (the NGO field).
  static bool needsNgo(UserRole role);
  // What the school field starts with: the school the account names, empty for none or the open school.
  static QString initialSchoolText(const ManagedUser& user);
  static QString initialNgoText(const ManagedUser& user);
};
