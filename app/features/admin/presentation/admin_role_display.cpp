#include "features/admin/presentation/admin_role_display.h"

#include "core/theme/app_tokens.h"

QString AdminRoleDisplay::emojiLabel(UserRole role) {
  return UserRoleX::emoji(role) + QLatin1Char(' ') + UserRoleX::label(role);
}

BiText AdminRoleDisplay::statusLabel(UserAccountStatus status, const QString& prefix) {
  const auto label = [&prefix](const char* english, const char* hindi) {
    return BiText(prefix + QString::fromUtf8(english), prefix + QString::fromUtf8(hindi));
  };
  switch (status) {
    case UserAccountStatus::pending: break;
    case UserAccountStatus::approved: return label("Approved", "स्वीकृत");
    case UserAccountStatus::suspended: return label("Suspended", "निलंबित");
    case UserAccountStatus::rejected: return label("Rejected", "अस्वीकृत");
    case UserAccountStatus::disabled:
    case UserAccountStatus::deactivated: return label("Disabled", "अक्षम");
  }
  return label("Pending Approval", "अनुमोदन लंबित");
}

QRgb AdminRoleDisplay::roleColor(UserRole role) {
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
  return AppColors::rolePublic;
}
