/*
 * Carries teacher and staff rows through an import: a parsed result holds the rows, edits produce
 * changed copies, and the validation map is what goes to the server. The counting and filtering of
 * rows is left to ImportRowCounts.
 */
#include "core/people/staff_import_row.h"

#include "core/people/import_row_counts.h"

QString personnelImportKindName(PersonnelImportKind kind) {
  return kind == PersonnelImportKind::staff ? QStringLiteral("staff") : QStringLiteral("teacher");
}

StaffImportRow StaffImportRow::copyWith(const Changes& changes) const {
  StaffImportRow row = *this;
  // An absent change keeps the old value, while a present but empty one replaces it: an empty
  // errors list clears the row's errors.
  if (changes.name) row.name = *changes.name;
  if (changes.employeeId) row.employeeId = *changes.employeeId;
  if (changes.mobile) row.mobile = *changes.mobile;
  if (changes.errors) row.errors = *changes.errors;
  if (changes.removed) row.removed = *changes.removed;
  return row;
}

kit::OrderedMap StaffImportRow::toValidationMap() const {
  using ImportRowCounts::nullable;
  // Name, employee id and mobile are plain strings and go out even when empty, not as null. Fields
  // such as aadhaar, address and salary stay out of the map.
  return {{QStringLiteral("rowIndex"), rowIndex},
          {QStringLiteral("name"), name},
          {QStringLiteral("employeeId"), employeeId},
          {QStringLiteral("mobile"), mobile},
          {QStringLiteral("email"), nullable(email)},
          {QStringLiteral("gender"), nullable(gender)},
          {QStringLiteral("dateOfBirth"), nullable(dateOfBirth)},
          {QStringLiteral("qualification"), nullable(qualification)},
          {QStringLiteral("subject"), nullable(subject)},
          {QStringLiteral("designation"), nullable(designation)},
          {QStringLiteral("joiningDate"), nullable(joiningDate)},
          {QStringLiteral("kind"), personnelImportKindName(kind)}};
}

StaffImportResult StaffImportResult::parsed(QList<StaffImportRow> rows, std::optional<QString> fileName,
                                            PersonnelImportKind kind) {
  StaffImportResult result;
  // Counted before the move below takes the rows away. Every row counts as valid at this point and
  // errorCount stays 0.
  result.validCount = static_cast<int>(rows.size());
  result.rows = std::move(rows);
  result.fileName = std::move(fileName);
  result.kind = kind;
  return result;
}

QList<StaffImportRow> StaffImportResult::activeRows() const { return ImportRowCounts::active(rows); }

QList<StaffImportRow> StaffImportResult::validRows() const { return ImportRowCounts::validOnly(rows); }

StaffImportResult StaffImportResult::copyWith(std::optional<QList<StaffImportRow>> newRows,
                                              std::optional<QString> newFileName) const {
  return ImportRowCounts::recounted(*this, std::move(newRows), std::move(newFileName));
}
