#pragma once

#include "core/people/student_import_row.h"
#include "core/people/student_profile.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The local checks of a student import, before anything is written. The messages are English, as the
// server's are, and name the field that failed. Nothing is kept between calls.
class StudentImportValidator {
 public:
  StudentImportValidator() = delete;

  // Each active row with a fresh error list; a removed row comes back as it was, its old errors included.
  // Every occurrence of a roll or admission number repeated in the file is flagged, the first included,
  // and numbers are compared with every student of the school, whatever the class.
  static QList<StudentImportRow> applyValidation(const QList<StudentImportRow>& rows,
                                                 const QList<StudentProfile>& existingStudents);

  // The report the import page shows above its rows, one line "Row <n>: <message>" per failed check.
  // Only later occurrences of a repeated number are listed, and the school's students are not consulted.
  static QList<ImportValidationIssue> validateAll(const QList<StudentImportRow>& rows);

  // "class" with an optional "_" or blank before one or two digits, case ignored.
  static const QRegularExpression& validClassPattern();

 private:
  struct Numbers;
  // The messages of one active row, in the order of the checks.
  static QStringList _rowMessages(const StudentImportRow& row, Numbers& numbers);
  static bool _isValidMobile(const QString& text);
  static bool _isValidClass(const QString& text);
  static bool _isValidDate(const QString& text);
};
