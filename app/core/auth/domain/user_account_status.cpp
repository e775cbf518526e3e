/*
 * Turns account states into stored names and back through one table, whose order must match the
 * enumeration because both directions use the position as the enum value.
 */
#include "core/auth/domain/user_account_status.h"

#include <array>

namespace {

constexpr std::array<const char*, 6> kNames{"pending",  "approved", "suspended",
                                            "rejected", "disabled", "deactivated"};

}  // namespace

QString UserAccountStatusX::name(UserAccountStatus status) {
  return QString::fromLatin1(kNames.at(static_cast<size_t>(status)));
}

UserAccountStatus UserAccountStatusX::fromFirestore(const std::optional<QString>& stored) {
  if (!stored) return UserAccountStatus::pending;
  // A deactivated account is treated as a disabled one everywhere it is read.
  if (*stored == QLatin1String("deactivated")) return UserAccountStatus::disabled;
  // The index found becomes the state: "suspended" sits at 2, the value of
  // UserAccountStatus::suspended.
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (*stored == QLatin1String(kNames[i])) return static_cast<UserAccountStatus>(i);
  }
  return UserAccountStatus::pending;
}
