#pragma once

#include <QString>

// What the fields of a new account must hold: the sign-up form checks them as the user types, and the
// session checks them again before it makes the account.
class SignUpRules {
 public:
  // At least 2 characters once trimmed.
  static bool isName(const QString& name);
  // Exactly 10 decimal digits once blanks, dashes and brackets are dropped.
  static bool isMobile(const QString& mobile);
  // An "@" and a "." once trimmed.
  static bool isEmail(const QString& email);
  // At least 6 characters.
  static bool isPassword(const QString& password);

  // The decimal digits of a typed number, without blanks, dashes or brackets.
  static QString mobileDigits(const QString& text);
};
