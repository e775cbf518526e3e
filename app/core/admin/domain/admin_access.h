#pragma once

#include "core/admin/domain/managed_user.h"
#include "core/auth/domain/app_user.h"
#include "core/auth/domain/rbac/permission_set.h"

#include <QList>
#include <QString>

#include <optional>

// One event of an administration stream: the current list, or the error of its query.
template <class T>
struct AdminFeed {
  QList<T> items;
  std::optional<QString> error;
};

// The checks every administrative change makes of the acting user before it writes anything.
// Refusals are StateError with a text that names the reason.
class AdminAccess {
 public:
  // The keys an actor may hand on: the base sets of its own role and of every role below it in
  // the inheritance chain; a super administrator may hand on every key, roles outside the chain none.
  static PermissionSet downwardKeys(UserRole role);
  // Refuses keys that no module offers.
  static void requireKnownKeys(const PermissionSet& keys);
  // Refuses keys beyond the actor's downward set.
  static void requireKeysWithin(UserRole actor, const PermissionSet& keys);

  // Whether the actor may work on someone placed in `targetSchool` (none: in no school) and
  // `targetNgo`. A school-bound actor whose own profile names no school reaches nobody by school.
  static bool reaches(const AppUser& actor, const std::optional<QString>& targetSchool,
                      const std::optional<QString>& targetNgo);
  static bool reaches(const AppUser& actor, const ManagedUser& target);

  // Another user whose role the actor may manage, in a school the actor may reach.
  static bool mayManage(const AppUser& actor, const ManagedUser& target);
  // "Not authorized to manage " and the target's name.
  static void requireMayManage(const AppUser& actor, const ManagedUser& target);
};
