#pragma once

#include "core/people/staff_import_row.h"
#include "core/people/staff_profile.h"

#include <QList>

// The local checks of a teacher or staff import, before anything is written. English messages; nothing
// is kept between calls.
class StaffImportValidator {
 public:
  StaffImportValidator() = delete;

  // Each active row with a fresh error list; a removed row comes back as it was. Employee ids and mobiles
  // are compared with the other active rows (every occurrence of a repeat flagged, an empty value
  // included) and with all the school's staff. Teachers need gender, birth date, qualification and
  // subject; staff need a designation.
  static QList<StaffImportRow> applyValidation(const QList<StaffImportRow>& rows,
                                               const QList<StaffProfile>& existingStaff,
                                               PersonnelImportKind kind);

 private:
  // "/" read as "-", then ISO-8601 with a four- to six-digit year; out-of-range parts roll over.
  static bool _validDate(const QString& text);
};
