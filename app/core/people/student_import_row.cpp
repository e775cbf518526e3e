/*
 * Makes changed copies of import rows, turns a row into the map sent for validation, and builds
 * the result that holds a file's rows. Filtering and recounting are left to ImportRowCounts, so
 * the result's lists and counts follow the rules kept there.
 */
#include "core/people/student_import_row.h"

#include "core/people/import_row_counts.h"

// A change that is present replaces the field even when its value is empty: an empty errors list
// clears the errors, and removed set to false brings a row back.
StudentImportRow StudentImportRow::copyWith(const Changes& changes) const {
  StudentImportRow row = *this;
  if (changes.name) row.name = *changes.name;
  if (changes.parentMobile) row.parentMobile = *changes.parentMobile;
  if (changes.rollNumber) row.rollNumber = *changes.rollNumber;
  if (changes.errors) row.errors = *changes.errors;
  if (changes.removed) row.removed = *changes.removed;
  return row;
}

// The map carries neither the removed flag nor the row's errors, so a removed row looks like any
// other; choose the rows before calling this. Blood group, category, religion, previous school and
// the transport and hostel flags are not sent either, so validation cannot report on them.
kit::OrderedMap StudentImportRow::toValidationMap() const {
  using ImportRowCounts::nullable;
  return {{QStringLiteral("rowIndex"), rowIndex},
          {QStringLiteral("name"), name},
          {QStringLiteral("fatherName"), fatherName},
          {QStringLiteral("motherName"), motherName},
          {QStringLiteral("gender"), gender},
          {QStringLiteral("dateOfBirth"), dateOfBirth},
          {QStringLiteral("mobile"), mobile},
          {QStringLiteral("parentMobile"), parentMobile},
          {QStringLiteral("className"), className},
          {QStringLiteral("section"), section},
          {QStringLiteral("rollNumber"), rollNumber},
          {QStringLiteral("admissionNumber"), admissionNumber},
          {QStringLiteral("photoUrl"), nullable(photoUrl)},
          {QStringLiteral("aadhaar"), nullable(aadhaar)},
          {QStringLiteral("address"), nullable(address)},
          {QStringLiteral("email"), nullable(email)}};
}

StudentImportResult StudentImportResult::parsed(QList<StudentImportRow> rows, std::optional<QString> fileName) {
  StudentImportResult result;
  // The size must be taken before the list is moved from on the next line. It counts rows without
  // asking isValid, so a row with an empty name is included; errorCount stays 0.
  result.validCount = static_cast<int>(rows.size());
  result.rows = std::move(rows);
  result.fileName = std::move(fileName);
  return result;
}

QList<StudentImportRow> StudentImportResult::activeRows() const { return ImportRowCounts::active(rows); }

QList<StudentImportRow> StudentImportResult::validRows() const {
  return ImportRowCounts::validOnly(rows);
}

StudentImportResult StudentImportResult::copyWith(std::optional<QList<StudentImportRow>> newRows,
                                                  std::optional<QString> newFileName) const {
  return ImportRowCounts::recounted(*this, std::move(newRows), std::move(newFileName));
}
