/*
 * Makes edited copies of import rows, the map a row is validated by, and the result that holds the
 * rows with their counts. Nothing is changed in place: an edit returns a new value. Picking the
 * valid rows and recounting after a change are left to ImportRowCounts.
 */
#include "core/people/parent_import_row.h"

#include "core/people/import_row_counts.h"

ParentImportRow ParentImportRow::copyWith(const Changes& changes) const {
  ParentImportRow row = *this;
  // An unset optional keeps the current value, while a set but empty one overwrites it: an empty
  // errors list clears the row's errors.
  if (changes.parentName) row.parentName = *changes.parentName;
  if (changes.mobile) row.mobile = *changes.mobile;
  if (changes.studentAdmissionNumber) row.studentAdmissionNumber = *changes.studentAdmissionNumber;
  if (changes.errors) row.errors = *changes.errors;
  if (changes.removed) row.removed = *changes.removed;
  return row;
}

kit::OrderedMap ParentImportRow::toValidationMap() const {
  using ImportRowCounts::nullable;
  return {{QStringLiteral("rowIndex"), rowIndex},
          {QStringLiteral("parentName"), parentName},
          {QStringLiteral("mobile"), mobile},
          {QStringLiteral("relation"), relation},
          {QStringLiteral("studentAdmissionNumber"), studentAdmissionNumber},
          {QStringLiteral("studentRollNumber"), nullable(studentRollNumber)},
          {QStringLiteral("studentIdCode"), nullable(studentIdCode)},
          {QStringLiteral("email"), nullable(email)}};
}

ParentImportResult ParentImportResult::parsed(QList<ParentImportRow> rows, std::optional<QString> fileName) {
  ParentImportResult result;
  // The size is taken before the move below empties rows. errorCount stays 0, so a fresh parse
  // counts every row as valid, whatever its errors list holds.
  result.validCount = static_cast<int>(rows.size());
  result.rows = std::move(rows);
  result.fileName = std::move(fileName);
  return result;
}

QList<ParentImportRow> ParentImportResult::validRows() const { return ImportRowCounts::validOnly(rows); }

ParentImportResult ParentImportResult::copyWith(std::optional<QList<ParentImportRow>> newRows,
                                                std::optional<QString> newFileName) const {
  return ImportRowCounts::recounted(*this, std::move(newRows), std::move(newFileName));
}
