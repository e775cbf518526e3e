#pragma once

#include <QString>
#include <QStringList>

// The staff ID code: the prefix in upper case, "-STF-", the year of creation, "-" and a sequence of at
// least four digits, as SCH-STF-2026-0007. Numbering restarts at 1 every calendar year.
class StaffIdGenerator {
 public:
  static QString generate(const QString& prefix, int sequence, int year);
  // One more than the highest sequence among the codes that begin with this prefix's and year's head
  // (compared exactly, case included); a rest that is not an integer counts as 0; 1 when none begins so.
  static int nextSequence(const QStringList& existingCodes, const QString& prefix, int year);
  // The employee number of a code: the code without its dashes (SCHSTF20260007).
  static QString employeeIdOf(const QString& code);
};
