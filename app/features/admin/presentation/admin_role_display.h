#pragma once

#include "core/auth/domain/user_account_status.h"
#include "core/auth/domain/user_role.h"
#include "core/l10n/bi_text.h"

#include <QRgb>

// How the hierarchy screens name roles and account states: a role by its emoji and English label (in
// both languages), a state by its bilingual label, and a role in the tree by its own colour.
class AdminRoleDisplay {
 public:
  // The emoji, a blank and the label ("🎓 Principal Admin").
  static QString emojiLabel(UserRole role);
  // The state's label after `prefix` ("Teacher · " and "Approved" or "स्वीकृत").
  static BiText statusLabel(UserAccountStatus status, const QString& prefix = {});
  static QRgb roleColor(UserRole role);
};
