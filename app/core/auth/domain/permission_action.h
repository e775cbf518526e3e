#pragma once

#include <QList>
#include <QString>

// What a permission allows on a module; the member name is the second half of a key.
enum class PermissionAction { view, create, edit, delete_, approve, export_, print };

class PermissionActionX {
 public:
  // All seven actions in index order.
  static const QList<PermissionAction>& values();
  // The name used in keys: "view", "delete", "export", ...
  static QString name(PermissionAction action);
  static QString labelEn(PermissionAction action);
  static QString labelHi(PermissionAction action);
};
