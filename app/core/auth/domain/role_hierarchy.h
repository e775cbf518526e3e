#pragma once

#include "core/auth/domain/user_role.h"

#include <QList>
#include <QString>

#include <optional>

// The fixed rules of rank, account creation, management and school access that every
// administrative decision asks instead of comparing roles itself.
class RoleHierarchy {
 public:
  // The rank: a smaller number ranks higher; publicUser is 99.
  static int levelOf(UserRole role);
  static bool isHigherThan(UserRole a, UserRole b);

  static bool canCreateRole(UserRole actor, UserRole target);
  // The roles `actor` may create, in the order offered on screen; read-only.
  static const QList<UserRole>& assignableRoles(UserRole actor);
  static bool canManageRole(UserRole actor, UserRole target);

  // Whether `actorRole` may work on the school `targetSchoolId`.
  static bool canAccessSchool(const std::optional<QString>& actorNgoId, UserRole actorRole,
                              const QString& actorSchoolId, const QString& targetSchoolId,
                              const std::optional<QString>& targetNgoId = std::nullopt);

  // The seven roles of the hierarchy tree and matrix columns; publicUser is not among them.
  static QList<UserRole> hierarchyOrder();
  static bool canAccessHierarchicalAdmin(UserRole role);
};
