/*
 * Maps each role to its badge colour and builds the badge from it: emoji, a space and label as one
 * text, with the colour as the chip's accent.
 */
#include "features/smart_board/presentation/pages/smart_board/role_badge.h"

#include "core/theme/app_tokens.h"

QRgb roleBadgeColor(UserRole role) {
  switch (role) {
    case UserRole::superAdmin: return AppColors::roleSuperAdmin;
    case UserRole::ngoAdmin: return AppColors::roleNgoAdmin;
    case UserRole::principal: return AppColors::rolePrincipal;
    case UserRole::teacherAdmin: return AppColors::roleTeacherAdmin;
    case UserRole::teacher: return AppColors::roleTeacher;
    case UserRole::parent: return AppColors::roleParent;
    case UserRole::student: return AppColors::roleStudent;
    case UserRole::publicUser: return AppColors::rolePublic;
  }
  // Reached only by a value outside the listed roles, which then gets the public user's colour.
  return AppColors::rolePublic;
}

// The label is English in both languages.
RoleBadge::RoleBadge(UserRole role, QWidget* parent)
    : AppChip(BiText(UserRoleX::emoji(role) + QLatin1Char(' ') + UserRoleX::label(role)),
              {.accent = roleBadgeColor(role), .name = QStringLiteral("roleBadge")}, parent),
      m_role(role) {}
