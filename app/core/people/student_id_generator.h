#pragma once

#include <QString>
#include <QStringList>

// The visible student ID code: PREFIX + year + "-" + class code + "-" + sequence, as SCH2025-08-0001.
class StudentIdGenerator {
 public:
  // The first run of decimal digits of the class key, padded to 2 ("Class_8" -> "08"); "00" without one.
  static QString classCodeFromName(const QString& className);
  static QString generate(const QString& classCode, const QString& prefix, int sequence, int year);
  // One more than the highest sequence among the codes of this prefix, year and class (1 when none);
  // a tail that is not plain decimal digits counts as 0.
  static int nextSequence(const QStringList& existingCodes, const QString& classCode, const QString& prefix,
                          int year);
};
