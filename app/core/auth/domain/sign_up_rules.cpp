/*
 * Checks the typed sign-up fields without keeping any state; name and e-mail are trimmed first,
 * the password is not.
 */
#include "core/auth/domain/sign_up_rules.h"

bool SignUpRules::isName(const QString& name) {
  return name.trimmed().size() >= 2;
}

bool SignUpRules::isMobile(const QString& mobile) {
  return mobileDigits(mobile).size() == 10;
}

bool SignUpRules::isEmail(const QString& email) {
  const QString e = email.trimmed();
  return e.contains(QLatin1Char('@')) && e.contains(QLatin1Char('.'));
}

bool SignUpRules::isPassword(const QString& password) {
  return password.size() >= 6;
}

QString SignUpRules::mobileDigits(const QString& text) {
  QString digits;
  for (const QChar c : text) {
    // Only ASCII digits are kept, so "+91 98765 43210" gives 12 digits and isMobile refuses it.
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
  }
  return digits;
}
