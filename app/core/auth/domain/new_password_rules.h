#pragma once

#include "core/l10n/bi_text.h"

#include <QString>

#include <optional>

// What a new password typed twice must be, wherever users choose their own: at least six UTF-16 units
// exactly as typed (blanks count), then the same in both boxes. Checked before the identity service is
// asked, so a refused password never leaves the device.
class NewPasswordRules {
 public:
  static constexpr int kMinLength = 6;

  // The message for the first rule broken, in both languages; none when both hold.
  static std::optional<BiText> check(const QString& password, const QString& confirmation);
};
