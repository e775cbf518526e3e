#pragma once

#include "core/auth/domain/user_role.h"

#include <QString>

#include <optional>

// Whether a user may read a given school's data.
class SchoolTenantGuard {
 public:
  // A super or NGO administrator reads every school; every other role only its own,
  // compared exactly, and a user without a school id none.
  static bool canAccessSchoolData(const QString& schoolId, UserRole role, const QString& userSchoolId,
                                  const std::optional<QString>& userNgoId = std::nullopt);
};
