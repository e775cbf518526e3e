/*
 * Tests length before equality, so a short password with a different confirmation reports only its
 * length.
 */
#include "core/auth/domain/new_password_rules.h"


std::optional<BiText> NewPasswordRules::check(const QString& password, const QString& confirmation) {
  if (password.size() < kMinLength) return BiText("Min 6 characters", "कम से कम 6 अक्षर");
  if (password != confirmation) return BiText("Passwords do not match", "पासवर्ड मेल नहीं खाते");
  return std::nullopt;
}
