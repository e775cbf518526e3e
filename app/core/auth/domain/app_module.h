#pragma once

#include "core/auth/domain/permission_action.h"

#include <QList>
#include <QString>

// A module of the school office; the member name is the first half of a permission key.
enum class AppModule {
  attendance,
  exam,
  fees,
  library,
  student,
  teacher,
  reports,
  inventory,
  hostel,
  transport,
  sports,
  certificates
};

class AppModuleX {
 public:
  // All twelve modules in index order.
  static const QList<AppModule>& values();
  static QString name(AppModule module);
  static QString labelEn(AppModule module);
  static QString labelHi(AppModule module);
  // The actions the module offers, in the order they are shown.
  static QList<PermissionAction> availableActions(AppModule module);
};

// The key of `action` on `module`: "fees.approve".
QString permissionKey(AppModule module, PermissionAction action);
