#pragma once

#include <QList>
#include <QString>

#include <optional>

// The one role every user has. The order is fixed: it is the index that some stored
// profiles carry in place of the name, and the order of every role switch.
enum class UserRole { superAdmin, ngoAdmin, principal, teacherAdmin, teacher, parent, student, publicUser };

// The role's names, display texts and the hierarchy shorthands with this role as the actor.
class UserRoleX {
 public:
  // All eight roles in index order.
  static const QList<UserRole>& values();

  // The stored form: the member name, e.g. "teacherAdmin".
  static QString name(UserRole role);
  // The role stored under `name`, compared exactly; none for any other text.
  static std::optional<UserRole> tryFromName(const QString& name);
  // As tryFromName, with `student` for a text that names no role.
  static UserRole fromName(const QString& name);
  // The role at `index` of the fixed order; none outside 0..7.
  static std::optional<UserRole> fromIndex(qint64 index);

  static QString label(UserRole role);
  static QString labelHindi(UserRole role);
  static QString emoji(UserRole role);
  // The label in the language of the moment.
  static QString displayName(UserRole role);

  // Who may reach the messaging screens.
  static bool canSendCommunications(UserRole role);
  // Who may keep a school's messaging account and WhatsApp group link: its administrators and those above.
  static bool canManageMessagingSetup(UserRole role);

  static int hierarchyLevel(UserRole role);
  static const QList<UserRole>& assignableRoles(UserRole role);
  static bool canCreateRole(UserRole role, UserRole target);
  static bool canManageUserRole(UserRole role, UserRole target);
};
