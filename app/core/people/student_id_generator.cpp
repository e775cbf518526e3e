/*
 * Builds student ID codes and finds the next free sequence by reading existing codes back. Both
 * directions take their front part from one helper, so nextSequence recognises what generate wrote
 * when given the same prefix, year and class code. No state is kept here: the caller brings the
 * existing codes.
 */
#include "core/people/student_id_generator.h"

namespace {

QString studentCodeHead(const QString& classCode, const QString& prefix, int year) {
  return prefix.toUpper() + QString::number(year) + QLatin1Char('-') +
         classCode.rightJustified(2, QLatin1Char('0')) + QLatin1Char('-');
}

}  // namespace

QString StudentIdGenerator::classCodeFromName(const QString& className) {
  qsizetype start = -1;
  qsizetype end = className.size();
  for (qsizetype i = 0; i < className.size(); ++i) {
    const bool digit = className[i] >= QLatin1Char('0') && className[i] <= QLatin1Char('9');
    if (digit && start < 0) start = i;
    // Only the first run counts: "Class_10B2" gives "10". A run that reaches the end of the name
    // never gets here, so end keeps the name's length.
    if (!digit && start >= 0) {
      end = i;
      break;
    }
  }
  if (start < 0) return QStringLiteral("00");
  return className.mid(start, end - start).rightJustified(2, QLatin1Char('0'));
}

QString StudentIdGenerator::generate(const QString& classCode, const QString& prefix, int sequence,
                                     int year) {
  // Padding never cuts: 12 becomes "0012", while 12345 stays whole.
  return studentCodeHead(classCode, prefix, year) +
         QString::number(sequence).rightJustified(4, QLatin1Char('0'));
}

int StudentIdGenerator::nextSequence(const QStringList& existingCodes, const QString& classCode,
                                     const QString& prefix, int year) {
  const QString head = studentCodeHead(classCode, prefix, year);
  int highest = 0;
  for (const QString& code : existingCodes) {
    // The comparison is case-sensitive and the head is upper-cased, so a stored code with a
    // lower-case prefix is skipped.
    if (!code.startsWith(head)) continue;
    const QString tail = code.mid(head.size());
    bool digitsOnly = !tail.isEmpty();
    // toInt alone would also accept a sign or surrounding blanks, such as "+5".
    for (const QChar c : tail) digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    bool ok = false;
    const int value = digitsOnly ? tail.toInt(&ok) : 0;
    if (ok && value > highest) highest = value;
  }
  // Gaps are not refilled: sequences 1 and 7 give 8.
  return highest + 1;
}
