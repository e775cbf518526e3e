#pragma once

#include "core/auth/domain/rbac/permission_set.h"

#include <QString>

#include <optional>

namespace cloud {
class Map;
}

// A school's own named set of keys, kept in the school's "custom_roles".
struct CustomRole {
  QString schoolId;
  QString name;
  std::optional<QString> nameHi;
  std::optional<QString> description;
  PermissionSet permissions;
  QString createdByUid;

  bool operator==(const CustomRole&) const = default;

  // Throws std::invalid_argument when a field holds a value of another type.
  static CustomRole fromFirestore(const cloud::Map& data);
  // The stored keys; "createdAt" is the server's time of the write.
  cloud::Map toFirestore() const;
};
