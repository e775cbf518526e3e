#include "features/schools/domain/school_access.h"

#include "core/auth/domain/role_hierarchy.h"
#include "core/school_context/domain/school_tenant_guard.h"

bool SchoolAccess::mayOpen(UserRole role) {
  return role == UserRole::superAdmin || role == UserRole::ngoAdmin || role == UserRole::principal;
}

bool SchoolAccess::maySee(const AppUser& user, const QString& schoolId,
                          const std::optional<QString>& schoolNgoId) {
  if (!mayOpen(user.role)) return false;
  // A profile that names no school stands in with a demo school id, which belongs to nobody.
  const QString ownSchool = user.storedSchoolId().value_or(QString());
  if (user.role == UserRole::ngoAdmin) {
    return RoleHierarchy::canAccessSchool(user.ngoId, user.role, ownSchool, schoolId, schoolNgoId);
  }
  return SchoolTenantGuard::canAccessSchoolData(schoolId, user.role, ownSchool, user.ngoId);
}
