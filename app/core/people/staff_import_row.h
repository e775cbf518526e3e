#pragma once

#include <QString>

#include <optional>

// Whether a personnel row is a teacher or another member of staff.
enum class PersonnelImportKind { teacher, staff };

// One teacher or staff row of an import sheet that passed the import's checks.
struct StaffImportRow {
  int rowIndex = 0;
  PersonnelImportKind kind = PersonnelImportKind::teacher;
  QString name;
  QString employeeId;
  QString mobile;
  QString email;
  QString gender;
  QString dateOfBirth;
  QString qualification;
  QString subject;
  QString designation;
  QString joiningDate;  // as typed in the sheet
  std::optional<QString> aadhaar;
  std::optional<QString> address;
  std::optional<QString> experience;
  std::optional<QString> bloodGroup;
  std::optional<QString> photoUrl;
  std::optional<QString> classTeacherOf;
  std::optional<QString> emergencyContact;
  std::optional<double> salary;

  bool operator==(const StaffImportRow&) const = default;
};
