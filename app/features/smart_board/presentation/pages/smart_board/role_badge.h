#pragma once

#include "core/auth/domain/user_role.h"
#include "shared/widgets/app_chip.h"

// The colour that stands for a role on the smart board's badge.
QRgb roleBadgeColor(UserRole role);

// The signed-in role on the app bar: its emoji and English label in the role's colour on a tint of it.
class RoleBadge : public AppChip {
  Q_OBJECT
 public:
  explicit RoleBadge(UserRole role, QWidget* parent = nullptr);

  UserRole role() const { return m_role; }

 private:
  UserRole m_role;
};
