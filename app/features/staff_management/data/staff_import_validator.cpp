/*
 * Checks import rows against each other and against the school's known staff. A first pass counts
 * ids and mobiles over the active rows, and a second builds the error lists from those counts. Two
 * passes are needed because the first of two repeats can be flagged only once the later one has
 * been seen. Ids are compared in lower case and mobiles by their digits, so both sides of a
 * comparison must be normalised alike.
 */
#include "features/staff_management/data/staff_import_validator.h"

#include "core/people/import_checks.h"
#include "kit/date_time.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

bool staffImportFieldMissing(const std::optional<QString>& value) {
  return !value || value->isEmpty();
}

}  // namespace

bool StaffImportValidator::_validDate(const QString& text) {
  QString iso = text;
  // "2024/06/01" becomes "2024-06-01". With rollOver, "2024-02-30" passes as 1 March, while
  // "01/06/2024" fails because the year has to come first.
  iso.replace(u'/', u'-');
  return kit::LocalDateTime::parseLenient(iso, kit::LocalDateTime::LenientParts::rollOver).has_value();
}

QList<StaffImportRow> StaffImportValidator::applyValidation(const QList<StaffImportRow>& rows,
                                                            const QList<StaffProfile>& existingStaff,
                                                            PersonnelImportKind kind) {
  QHash<QString, int> idCounts;
  QHash<QString, int> mobileCounts;
  for (const StaffImportRow& row : rows) {
    // Removed rows are not counted, so once one of two repeats is removed the other passes at the
    // next check.
    if (row.removed) continue;
    ++idCounts[row.employeeId.toLower()];
    ++mobileCounts[ImportChecks::digits(row.mobile)];
  }
  QSet<QString> existingIds;
  QSet<QString> existingMobiles;
  for (const StaffProfile& staff : existingStaff) {
    existingIds.insert(staff.employeeId.toLower());
    existingMobiles.insert(ImportChecks::digits(staff.mobile));
  }
  const bool teacher = kind == PersonnelImportKind::teacher;

  QList<StaffImportRow> out;
  out.reserve(rows.size());
  for (const StaffImportRow& row : rows) {
    // Kept in its place with its old errors, so the list keeps its length and order.
    if (row.removed) {
      out << row;
      continue;
    }
    // Starting empty drops the messages of an earlier check, so they do not pile up when a row is
    // edited and checked again.
    QStringList errors;
    // At least two characters must remain after trimming: "A " fails, "Al" passes.
    if (row.name.trimmed().size() < 2) errors << QStringLiteral("Name missing");
    // The repeat and school checks run on an empty id or mobile too: two rows without one are both told.
    const QString id = row.employeeId.toLower();
    if (row.employeeId.trimmed().isEmpty()) errors << QStringLiteral("Employee ID missing");
    if (idCounts.value(id) > 1) errors << QStringLiteral("Duplicate Employee ID");
    if (existingIds.contains(id)) errors << QStringLiteral("Employee ID already exists");
    const QString mobile = ImportChecks::digits(row.mobile);
    if (!ImportChecks::validMobile(row.mobile)) errors << QStringLiteral("Invalid mobile number");
    if (mobileCounts.value(mobile) > 1) errors << QStringLiteral("Duplicate mobile number");
    if (existingMobiles.contains(mobile)) errors << QStringLiteral("Mobile already exists");
    if (row.email && !row.email->isEmpty() && !ImportChecks::validEmail(*row.email))
      errors << QStringLiteral("Invalid email");
    if (teacher) {
      if (staffImportFieldMissing(row.gender)) errors << QStringLiteral("Gender missing");
      if (staffImportFieldMissing(row.dateOfBirth)) errors << QStringLiteral("Date of Birth missing");
      if (staffImportFieldMissing(row.qualification)) errors << QStringLiteral("Qualification missing");
      if (staffImportFieldMissing(row.subject)) errors << QStringLiteral("Subject missing");
    }
    if (staffImportFieldMissing(row.joiningDate))
      errors << QStringLiteral("Joining Date missing");
    else if (!_validDate(*row.joiningDate))
      errors << QStringLiteral("Invalid joining date");
    if (!teacher && staffImportFieldMissing(row.designation)) errors << QStringLiteral("Designation missing");
    out << row.copyWith({.errors = std::move(errors)});
  }
  return out;
}
