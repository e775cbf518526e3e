#pragma once

#include "kit/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Whether a personnel import is of teachers or of other staff.
enum class PersonnelImportKind { teacher, staff };

// "teacher" or "staff": the word validation maps, login requests, batches and audit entries carry.
QString personnelImportKindName(PersonnelImportKind kind);

// One teacher or staff row of an import sheet, from parsing through validation to creation.
struct StaffImportRow {
  int rowIndex = 0;  // the row's number in the sheet, the header row being 1
  PersonnelImportKind kind = PersonnelImportKind::teacher;
  QString name;
  QString employeeId;
  QString mobile;
  std::optional<QString> email;
  std::optional<QString> gender;
  std::optional<QString> dateOfBirth;
  std::optional<QString> qualification;
  std::optional<QString> subject;  // teachers only
  std::optional<QString> designation;
  std::optional<QString> joiningDate;  // as typed in the sheet
  std::optional<QString> aadhaar;
  std::optional<QString> address;
  std::optional<QString> experience;
  std::optional<QString> bloodGroup;
  std::optional<QString> photoUrl;
  std::optional<QString> classTeacherOf;  // teachers only
  std::optional<QString> emergencyContact;
  std::optional<double> salary;
  QStringList errors;
  bool removed = false;

  bool isValid() const { return !removed && errors.isEmpty() && !name.isEmpty() && !employeeId.isEmpty(); }

  struct Changes {
    std::optional<QString> name = std::nullopt;
    std::optional<QString> employeeId = std::nullopt;
    std::optional<QString> mobile = std::nullopt;
    std::optional<QStringList> errors = std::nullopt;
    std::optional<bool> removed = std::nullopt;
  };
  StaffImportRow copyWith(const Changes& changes) const;

  // What the server's validation receives: 12 keys in a fixed order, absent optionals as null.
  kit::OrderedMap toValidationMap() const;

  bool operator==(const StaffImportRow&) const = default;
};

// A parsed or validated teacher or staff file; copyWith recounts and keeps the kind.
struct StaffImportResult {
  QList<StaffImportRow> rows;
  int validCount = 0;
  int errorCount = 0;
  std::optional<QString> fileName;
  PersonnelImportKind kind = PersonnelImportKind::teacher;

  static StaffImportResult parsed(QList<StaffImportRow> rows, std::optional<QString> fileName,
                                  PersonnelImportKind kind);

  QList<StaffImportRow> activeRows() const;
  QList<StaffImportRow> validRows() const;
  StaffImportResult copyWith(std::optional<QList<StaffImportRow>> newRows = std::nullopt,
                             std::optional<QString> newFileName = std::nullopt) const;

  bool operator==(const StaffImportResult&) const = default;
};
