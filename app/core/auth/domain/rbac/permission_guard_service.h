#pragma once

#include <QString>

#include <optional>

// The permission key a location needs before a role that is checked may open it.
class PermissionGuardService {
 public:
  // The key of the first table entry whose prefix the location starts with, or none.
  // The match is by prefix: "/attendance_register" needs the key of "/attendance".
  static std::optional<QString> requiredPermissionForRoute(const QString& location);
};
