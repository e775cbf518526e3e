#include "core/auth/domain/new_password_rules.h"

#include "core/l10n/app_locale.h"

std::optional<QString> NewPasswordRules::check(const QString& password, const QString& confirmation) {
  if (password.size() < kMinLength) return ::tr("Min 6 characters", "कम से कम 6 अक्षर");
  if (password != confirmation) return ::tr("Passwords do not match", "पासवर्ड मेल नहीं खाते");
  return std::nullopt;
}
