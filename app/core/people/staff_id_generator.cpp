/*
 * Writes and reads staff ID codes around one shared head, so that nextSequence recognises exactly
 * the codes generate makes for the same prefix and year.
 */
#include "core/people/staff_id_generator.h"

#include <algorithm>

namespace {

QString staffCodeHead(const QString& prefix, int year) {
  return prefix.toUpper() + QStringLiteral("-STF-") + QString::number(year) + QLatin1Char('-');
}

}  // namespace

QString StaffIdGenerator::generate(const QString& prefix, int sequence, int year) {
  return staffCodeHead(prefix, year) + QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0'));
}

int StaffIdGenerator::nextSequence(const QStringList& existingCodes, const QString& prefix, int year) {
  const QString head = staffCodeHead(prefix, year);
  int highest = 0;
  for (const QString& code : existingCodes) {
    if (!code.startsWith(head, Qt::CaseSensitive)) continue;
    bool ok = false;
    // "SCH-STF-2026-0007" leaves "0007", read in base 10 as 7, so the answer is 8; gaps below the
    // highest are not filled.
    const int n = code.mid(head.size()).toInt(&ok);
    if (ok) highest = std::max(highest, n);
  }
  return highest + 1;
}

QString StaffIdGenerator::employeeIdOf(const QString& code) {
  return QString(code).remove(QLatin1Char('-'));
}
