/*
 * Checks imported student rows for missing fields, bad formats and repeated numbers.
 * applyValidation and validateAll both run _rowMessages on each active row and differ in the
 * Numbers they pass: the first counts the whole file and loads the school's numbers beforehand,
 * the second starts empty and learns the numbers as it goes. Numbers lives for one call, so no
 * result depends on an earlier one.
 */
#include "features/student_management/data/student_import_validator.h"

#include "core/people/import_checks.h"

#include <QHash>
#include <QSet>
#include <QStringList>

// What the two passes know of the roll and admission numbers.
struct StudentImportValidator::Numbers {
  struct Field {
    QHash<QString, int> counts;  // applyValidation: occurrences among the active rows
    QSet<QString> seen;          // validateAll: the numbers of the rows already passed
    QSet<QString> existing;      // applyValidation: the school's students
  };
  bool wholeFile = true;  // applyValidation flags every occurrence; validateAll only the later ones
  Field roll;
  Field admission;

  // Takes the number already lower-cased. For the rolls R1, r1 and R1 the whole-file mode finds a
  // count of 3 and flags all three rows; the other mode stores r1 at the first row and flags the
  // second and third. As that mode changes `seen`, it must be asked once per row and field, in row
  // order.
  bool repeated(Field& field, const QString& lowered) const {
    if (wholeFile) return field.counts.value(lowered) > 1;
    if (field.seen.contains(lowered)) return true;
    field.seen.insert(lowered);
    return false;
  }
};

QStringList StudentImportValidator::_rowMessages(const StudentImportRow& row, Numbers& numbers) {
  QStringList errors;
  // The name needs two characters after trimming, so a single initial counts as missing too.
  if (row.name.trimmed().size() < 2) errors << QStringLiteral("Student Name missing");
  if (row.fatherName.trimmed().isEmpty() && row.motherName.trimmed().isEmpty())
    errors << QStringLiteral("Father's or Mother's Name required");
  if (row.gender.trimmed().isEmpty()) errors << QStringLiteral("Gender missing");
  if (!_isValidDate(row.dateOfBirth)) errors << QStringLiteral("Invalid Date of Birth");
  if (!row.mobile.isEmpty() && !_isValidMobile(row.mobile)) errors << QStringLiteral("Invalid Mobile Number");
  // Unlike the student's own mobile, which may be left empty, the parent's is required: an empty
  // text has no digits and fails the length check. The wording depends on which pass is running.
  if (!_isValidMobile(row.parentMobile)) {
    errors << (numbers.wholeFile ? QStringLiteral("Parent Mobile Missing")
                                 : QStringLiteral("Parent Mobile Missing or invalid"));
  }
  if (row.className.trimmed().isEmpty())
    errors << QStringLiteral("Class missing");
  else if (!_isValidClass(row.className))
    errors << QStringLiteral("Invalid Class Name");
  if (row.section.trimmed().isEmpty()) errors << QStringLiteral("Section missing");

  // An empty number is only missing: rows sharing the empty value are not repeats of each other.
  const auto number = [&errors, &numbers](const QString& value, Numbers::Field& field, const QString& missing,
                                          const QString& duplicate, const QString& exists) {
    if (value.trimmed().isEmpty()) {
      errors << missing;
      return;
    }
    const QString lowered = value.toLower();
    if (numbers.repeated(field, lowered)) errors << duplicate;
    if (field.existing.contains(lowered)) errors << exists;
  };
  number(row.rollNumber, numbers.roll, QStringLiteral("Roll Number missing"),
         QStringLiteral("Duplicate Roll Number"), QStringLiteral("Roll Number already exists"));
  number(row.admissionNumber, numbers.admission, QStringLiteral("Admission Number missing"),
         QStringLiteral("Duplicate Admission Number"), QStringLiteral("Admission Number already exists"));
  return errors;
}

const QRegularExpression& StudentImportValidator::validClassPattern() {
  // Accepts Class_8, class 8 and CLASS10, but not Class_123 or Class 8 A, since the pattern is
  // anchored at both ends.
  static const QRegularExpression pattern(QStringLiteral("^class[_\\s]?\\d{1,2}$"),
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

bool StudentImportValidator::_isValidMobile(const QString& text) {
  // The length is taken from the extracted digits: 10 to 13 of them pass, so 9876543210 does and a
  // nine-digit number does not.
  const qsizetype digits = ImportChecks::digits(text).size();
  return digits >= 10 && digits <= 13;
}

bool StudentImportValidator::_isValidClass(const QString& text) {
  const QString trimmed = text.trimmed();
  static const QRegularExpression oneOrTwoDigits(QStringLiteral("^[0-9]{1,2}$"));
  // A bare number such as 8 or 10 is accepted without the word, which validClassPattern would
  // demand.
  if (oneOrTwoDigits.match(trimmed).hasMatch()) return true;
  QString key = trimmed.toLower();
  key.replace(u' ', u'_');
  return validClassPattern().match(key).hasMatch();
}

bool StudentImportValidator::_isValidDate(const QString& text) {
  // Tests the shape alone: 2012-05-15, 15/05/2012 and 15-05-2012 match, while 2012-5-15 fails for
  // its one-digit month.
  static const QRegularExpression shapes(QStringLiteral(
      "^(?:[0-9]{4}-[0-9]{2}-[0-9]{2}|[0-9]{2}/[0-9]{2}/[0-9]{4}|[0-9]{2}-[0-9]{2}-[0-9]{4})$"));
  const QString trimmed = text.trimmed();
  return !trimmed.isEmpty() && shapes.match(trimmed).hasMatch();
}

QList<StudentImportRow> StudentImportValidator::applyValidation(
    const QList<StudentImportRow>& rows, const QList<StudentProfile>& existingStudents) {
  Numbers numbers;
  numbers.roll.counts.reserve(rows.size());
  numbers.admission.counts.reserve(rows.size());
  for (const StudentImportRow& row : rows) {
    // Removed rows are left out of the counts, so a number shared with a removed row alone is no
    // repeat. Blank numbers are counted as well, but _rowMessages returns before it looks them up.
    if (row.removed) continue;
    ++numbers.roll.counts[row.rollNumber.toLower()];
    ++numbers.admission.counts[row.admissionNumber.toLower()];
  }
  numbers.roll.existing.reserve(existingStudents.size());
  numbers.admission.existing.reserve(existingStudents.size());
  for (const StudentProfile& student : existingStudents) {
    numbers.roll.existing.insert(student.rollNumber.toLower());
    if (!student.admissionNumber.isEmpty())
      numbers.admission.existing.insert(student.admissionNumber.toLower());
  }

  QList<StudentImportRow> out;
  out.reserve(rows.size());
  for (const StudentImportRow& row : rows) {
    // The counts must be complete before this loop, or the first occurrence of a repeated number
    // would go unflagged.
    out << (row.removed ? row : row.copyWith({.errors = _rowMessages(row, numbers)}));
  }
  return out;
}

QList<ImportValidationIssue> StudentImportValidator::validateAll(const QList<StudentImportRow>& rows) {
  Numbers numbers;
  // The `existing` sets stay empty in this mode, so the "already exists" messages cannot arise
  // here.
  numbers.wholeFile = false;
  QList<ImportValidationIssue> issues;
  for (const StudentImportRow& row : rows) {
    if (row.removed) continue;
    const QString prefix = QStringLiteral("Row ") + QString::number(row.rowIndex) + QStringLiteral(": ");
    for (const QString& message : _rowMessages(row, numbers))
      issues << ImportValidationIssue{prefix + message};
  }
  return issues;
}
