#include "core/school_context/domain/school_tenant_guard.h"

#include "core/auth/domain/role_hierarchy.h"

bool SchoolTenantGuard::canAccessSchoolData(const QString& schoolId, UserRole role,
                                            const QString& userSchoolId,
                                            const std::optional<QString>& userNgoId) {
  switch (role) {
    case UserRole::superAdmin: return true;
    case UserRole::ngoAdmin:
      // No target NGO is known here, so the hierarchy's NGO rule admits the school.
      return RoleHierarchy::canAccessSchool(userNgoId, role, userSchoolId, schoolId);
    default: return !userSchoolId.isEmpty() && userSchoolId == schoolId;
  }
}
