#pragma once

#include "core/auth/domain/rbac/permission_set.h"
#include "core/auth/domain/user_role.h"

#include <optional>

// A user's keys beyond the role's own; each is absent when the user has none of that kind.
struct PermissionExtras {
  std::optional<PermissionSet> customKeys = std::nullopt;
  std::optional<PermissionSet> overrideKeys = std::nullopt;
  std::optional<PermissionSet> templateKeys = std::nullopt;
  std::optional<PermissionSet> temporaryKeys = std::nullopt;
};

class PermissionResolver {
 public:
  // The role's keys, then template, custom, temporary and override keys. Extras only add:
  // an override can never take a key away.
  static PermissionSet resolve(UserRole role, const PermissionExtras& extras = {});
};
