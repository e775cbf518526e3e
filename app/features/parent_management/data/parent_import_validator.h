#pragma once

#include "core/people/parent_import_row.h"
#include "core/people/student_profile.h"
#include "kit/provider.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The local checks of a parent import, before anything is written. English messages; it keeps nothing.
class ParentImportValidator {
 public:
  // Each active row with a fresh error list; a removed row comes back as it was. `existingMobiles` holds
  // the digits of every mobile of the school's parents; every row must name one of `students`.
  QList<ParentImportRow> applyValidation(const QList<ParentImportRow>& rows,
                                         const QSet<QString>& existingMobiles,
                                         const QList<StudentProfile>& students) const;

  // The student a row names: by admission number, else ID code, else roll number, the first in list
  // order, case ignored — the rule the parent store links by.
  static std::optional<StudentProfile> _matchStudent(const QList<StudentProfile>& students,
                                                     const ParentImportRow& row);
};

extern const kit::Provider<ParentImportValidator> parentImportValidatorProvider;
