#pragma once

#include <QString>

#include <optional>

// The state of a user's account, stored by member name under "status".
enum class UserAccountStatus { pending, approved, suspended, rejected, disabled, deactivated };

class UserAccountStatusX {
 public:
  static QString name(UserAccountStatus status);
  // Decodes a stored status: "deactivated" reads as `disabled`, a member name (exact case)
  // as that member, anything else or nothing as `pending`. Never yields `deactivated`.
  static UserAccountStatus fromFirestore(const std::optional<QString>& stored);
};
