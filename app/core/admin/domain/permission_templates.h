#pragma once

#include "core/auth/domain/rbac/permission_set.h"

#include <QList>
#include <QString>

#include <optional>

// A fixed bundle of keys that an administrator can assign to a user.
struct PermissionTemplate {
  QString id;
  QString name;
  QString nameHi;
  PermissionSet permissions;
  bool operator==(const PermissionTemplate&) const = default;
};

// The six bundles; each access builds them anew.
class PermissionTemplates {
 public:
  static PermissionTemplate examAdmin();
  static PermissionTemplate attendanceAdmin();
  static PermissionTemplate libraryAdmin();
  static PermissionTemplate financeAdmin();
  static PermissionTemplate hostelAdmin();
  static PermissionTemplate transportAdmin();

  static QList<PermissionTemplate> all();
  static std::optional<PermissionTemplate> byId(const QString& id);
};
