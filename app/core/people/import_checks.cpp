/*
 * Judges contact fields by shape alone: a phone number by its count of digits, an e-mail address
 * by a pattern anchored at the start.
 */
#include "core/people/import_checks.h"

#include <QRegularExpression>

namespace ImportChecks {

QString digits(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    // QChar::isDigit would also accept the digits of other scripts.
    if (c >= u'0' && c <= u'9') out += c;
  }
  return out;
}

bool validMobile(const QString& text) {
  return digits(text).size() >= 10;
}

bool validEmail(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^[^@]+@[^@]+\\.[^@]"));
  return pattern.match(text).hasMatch();
}

}  // namespace ImportChecks
