#pragma once

#include "core/auth/domain/app_user.h"

#include <QString>

#include <optional>

// Who sees which school on the school list and the detail page.
class SchoolAccess {
 public:
  // The super administrator, NGO administrators and principals open the school pages at all.
  static bool mayOpen(UserRole role);
  // Whether `user` sees the school: the super administrator every school, an NGO administrator the
  // schools of the own NGO and those of none (an administrator without an NGO id every school), a
  // principal only the own school. Without the school's NGO (not read yet) an NGO administrator passes.
  static bool maySee(const AppUser& user, const QString& schoolId, const std::optional<QString>& schoolNgoId);
};
