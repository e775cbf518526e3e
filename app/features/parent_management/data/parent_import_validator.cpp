/*
 * Checks the rows against the file itself, the school's registered mobiles and its students, and
 * gathers each failed rule as a message on the row instead of stopping at the first. It takes two
 * passes: the mobiles are counted over the whole file first, so that the first of two equal rows
 * is marked as well as the second.
 */
#include "features/parent_management/data/parent_import_validator.h"

#include "core/people/import_checks.h"
#include "core/people/parent_firestore_service.h"

#include <QHash>
#include <QStringList>

namespace {

// Looks for the word anywhere in the text, so "Grandfather" passes through "father"; an empty
// relation fails.
bool parentImportRelationKnown(const QString& relation) {
  const QString lowered = relation.toLower();
  for (const QString& word : {QStringLiteral("father"), QStringLiteral("mother"), QStringLiteral("guardian"),
                              QStringLiteral("पिता"), QStringLiteral("माता")}) {
    if (lowered.contains(word)) return true;
  }
  return false;
}

}  // namespace

// Returns a copy of the student, so the result doesn't depend on the list staying alive.
std::optional<StudentProfile> ParentImportValidator::_matchStudent(const QList<StudentProfile>& students,
                                                                   const ParentImportRow& row) {
  const std::optional<qsizetype> i = ParentFirestoreService::matchingStudent(students, row);
  if (!i) return std::nullopt;
  return students[*i];
}

QList<ParentImportRow> ParentImportValidator::applyValidation(const QList<ParentImportRow>& rows,
                                                              const QSet<QString>& existingMobiles,
                                                              const QList<StudentProfile>& students) const {
  QHash<QString, int> mobileCounts;
  for (const ParentImportRow& row : rows) {
    // Removed rows don't count: when two rows share a mobile and one is removed, the count is 1
    // and the other loses its duplicate error.
    if (!row.removed) ++mobileCounts[ImportChecks::digits(row.mobile)];
  }
  QList<ParentImportRow> out;
  out.reserve(rows.size());
  for (const ParentImportRow& row : rows) {
    if (row.removed) {
      out << row;
      continue;
    }
    QStringList errors;
    // Spaces at the ends don't count, so " A " has length 1 and is refused.
    if (row.parentName.trimmed().size() < 2) errors << QStringLiteral("Parent Name missing");
    const QString mobile = ImportChecks::digits(row.mobile);
    if (!ImportChecks::validMobile(row.mobile)) errors << QStringLiteral("Invalid mobile number");
    if (mobileCounts.value(mobile) > 1) errors << QStringLiteral("Duplicate mobile in file");
    if (existingMobiles.contains(mobile)) errors << QStringLiteral("Mobile already registered");
    if (!parentImportRelationKnown(row.relation))
      errors << QStringLiteral("Relation must be Father/Mother/Guardian");
    if (!ParentFirestoreService::matchingStudent(students, row))
      errors << QStringLiteral("Student not found (check admission/roll/ID)");
    // The email may be left out; none and empty text both pass.
    if (row.email && !row.email->isEmpty() && !ImportChecks::validEmail(*row.email))
      errors << QStringLiteral("Invalid email");
    // The new list takes the place of the old one, so errors from an earlier check don't pile up
    // when rows are validated again.
    out << row.copyWith({.errors = std::move(errors)});
  }
  return out;
}

const kit::Provider<ParentImportValidator> parentImportValidatorProvider{
    "parentImportValidatorProvider", [](kit::Ref&) { return std::make_shared<ParentImportValidator>(); }};
