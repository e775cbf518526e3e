#pragma once

#include "core/auth/domain/user_role.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// One capability and the roles of the hierarchy order that have it.
struct PermissionMatrixRow {
  QString label;
  QString labelHi;
  // One entry per role of the hierarchy order, in that order.
  QList<std::pair<UserRole, bool>> byRole;

  // False for a role without an entry.
  bool allows(UserRole role) const;
};

// The read-only tables the administration screens show.
class PermissionMatrix {
 public:
  static QList<PermissionMatrixRow> allRows();
  // A header row ("Actor ↓ / Target →" and the role labels), then one row per creating role.
  static QList<QStringList> creationMatrix();
};
