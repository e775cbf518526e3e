/*
 * Keeps the stored name, both labels and the emoji of each role in one table and answers
 * permission questions about roles. Lookups cast the role to its position, so the table, the list
 * from values() and the enumeration must share one order. Stored names are decoded by searching
 * the table, stored indexes by reading the list. Questions of rank, and of who may create or
 * manage whom, are passed on to RoleHierarchy.
 */
#include "core/auth/domain/user_role.h"

#include "core/auth/domain/role_hierarchy.h"
#include "core/l10n/app_locale.h"

#include <array>

namespace {

struct RoleTexts {
  // Compared with stored text by tryFromName, so after a change here existing records no longer
  // decode to their role.
  const char* name;
  const char* label;
  const char* labelHindi;
  const char* emoji;
};

// Indexed by the role's position in the enumeration.
constexpr std::array<RoleTexts, 8> kRoles{{
    {"superAdmin", "Super Admin", "सुपर एडमिन", "👑"},
    {"ngoAdmin", "NGO Admin", "NGO एडमिन", "🏢"},
    {"principal", "Principal Admin", "प्रधानाचार्य एडमिन", "🎓"},
    {"teacherAdmin", "Teacher Admin", "शिक्षक एडमिन", "📋"},
    {"teacher", "Teacher", "शिक्षक", "👩‍🏫"},
    {"parent", "Parent", "अभिभावक", "👨‍👩‍👧"},
    {"student", "Student", "छात्र", "📚"},
    {"publicUser", "Public User", "सामान्य उपयोगकर्ता", "🌐"},
}};

const RoleTexts& textsOf(UserRole role) {
  // at() throws for a cast value beyond the table instead of reading past its end.
  return kRoles.at(static_cast<size_t>(role));
}

}  // namespace

const QList<UserRole>& UserRoleX::values() {
  static const QList<UserRole> all{UserRole::superAdmin,   UserRole::ngoAdmin,  UserRole::principal,
                                   UserRole::teacherAdmin, UserRole::teacher,   UserRole::parent,
                                   UserRole::student,      UserRole::publicUser};
  return all;
}

QString UserRoleX::name(UserRole role) {
  return QString::fromUtf8(textsOf(role).name);
}

std::optional<UserRole> UserRoleX::tryFromName(const QString& name) {
  for (UserRole role : values()) {
    if (name == QLatin1String(textsOf(role).name)) return role;
  }
  return std::nullopt;
}

UserRole UserRoleX::fromName(const QString& name) {
  // The match is exact, so "Teacher" with a capital letter becomes student, not teacher.
  return tryFromName(name).value_or(UserRole::student);
}

std::optional<UserRole> UserRoleX::fromIndex(qint64 index) {
  // Tested before at(), which must not get a bad index: 7 gives publicUser, 8 gives none.
  if (index < 0 || index >= values().size()) return std::nullopt;
  return values().at(index);
}

QString UserRoleX::label(UserRole role) {
  return QString::fromUtf8(textsOf(role).label);
}

QString UserRoleX::labelHindi(UserRole role) {
  return QString::fromUtf8(textsOf(role).labelHindi);
}

QString UserRoleX::emoji(UserRole role) {
  return QString::fromUtf8(textsOf(role).emoji);
}

QString UserRoleX::displayName(UserRole role) {
  return ::tr(textsOf(role).label, textsOf(role).labelHindi);
}

bool UserRoleX::canSendCommunications(UserRole role) {
  // Without a default branch the compiler can warn when a new role is not sorted in here.
  switch (role) {
    case UserRole::superAdmin:
    case UserRole::ngoAdmin:
    case UserRole::principal:
    case UserRole::teacherAdmin:
    case UserRole::teacher: return true;
    case UserRole::parent:
    case UserRole::student:
    case UserRole::publicUser: return false;
  }
  return false;
}

bool UserRoleX::canManageMessagingSetup(UserRole role) {
  return role == UserRole::superAdmin || role == UserRole::ngoAdmin || role == UserRole::principal ||
         role == UserRole::teacherAdmin;
}

int UserRoleX::hierarchyLevel(UserRole role) {
  return RoleHierarchy::levelOf(role);
}

const QList<UserRole>& UserRoleX::assignableRoles(UserRole role) {
  return RoleHierarchy::assignableRoles(role);
}

bool UserRoleX::canCreateRole(UserRole role, UserRole target) {
  return RoleHierarchy::canCreateRole(role, target);
}

bool UserRoleX::canManageUserRole(UserRole role, UserRole target) {
  return RoleHierarchy::canManageRole(role, target);
}
