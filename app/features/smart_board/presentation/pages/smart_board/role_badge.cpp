#include "features/smart_board/presentation/pages/smart_board/role_badge.h"

#include "core/theme/app_tokens.h"

QRgb roleBadgeColor(UserRole role) {
  switch (role) {
    case UserRole::superAdmin: return AppColors::accentRoyalPurple;
    case UserRole::ngoAdmin: return AppColors::accentIndigo;
    case UserRole::principal: return AppColors::successDark;
    case UserRole::teacherAdmin: return AppColors::accentDeepTeal;
    case UserRole::teacher: return AppColors::deepBlue;
    case UserRole::parent: return AppColors::warningDark;
    case UserRole::student: return AppColors::accentDeepCyan;
    case UserRole::publicUser: return AppColors::blueGreyLight;
  }
  return AppColors::blueGreyLight;
}

// The label is English in both languages.
RoleBadge::RoleBadge(UserRole role, QWidget* parent)
    : AppChip(BiText(UserRoleX::emoji(role) + QLatin1Char(' ') + UserRoleX::label(role)),
              {.accent = roleBadgeColor(role), .name = QStringLiteral("roleBadge")}, parent),
      m_role(role) {}
