#pragma once

#include "kit/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One student row of an import sheet, from parsing through validation to creation. Rows are values: a
// change is a new row made by copyWith. The row index is the row's identity for edits, removals and
// messages.
struct StudentImportRow {
  int rowIndex = 0;  // the row's number in the sheet, the header row being 1
  QString name;
  QString fatherName;
  QString motherName;
  QString gender;
  QString dateOfBirth;
  QString mobile;
  QString parentMobile;
  QString className;  // a class key such as "Class_8"
  QString section;
  QString rollNumber;
  QString admissionNumber;
  std::optional<QString> photoUrl;
  std::optional<QString> aadhaar;
  std::optional<QString> address;
  std::optional<QString> bloodGroup;
  std::optional<QString> email;
  std::optional<QString> category;
  std::optional<QString> religion;
  std::optional<QString> previousSchool;
  bool transportRequired = false;
  bool hostelRequired = false;
  QStringList errors;
  bool removed = false;

  // Not removed, no errors, and a name and a roll number (cells come trimmed from the reader).
  bool isValid() const { return !removed && errors.isEmpty() && !name.isEmpty() && !rollNumber.isEmpty(); }

  struct Changes {
    std::optional<QString> name = std::nullopt;
    std::optional<QString> parentMobile = std::nullopt;
    std::optional<QString> rollNumber = std::nullopt;
    std::optional<QStringList> errors = std::nullopt;
    std::optional<bool> removed = std::nullopt;
  };
  StudentImportRow copyWith(const Changes& changes) const;

  // What the server's validation receives: 15 keys in a fixed order, absent optionals as null.
  kit::OrderedMap toValidationMap() const;

  bool operator==(const StudentImportRow&) const = default;
};

// A parsed or validated student file. The counts always follow the rows: copyWith recounts them.
struct StudentImportResult {
  QList<StudentImportRow> rows;  // every row in sheet order, removed ones included
  int validCount = 0;
  int errorCount = 0;
  std::optional<QString> fileName;

  // Straight from the reader: every row counts as valid until validation says otherwise.
  static StudentImportResult parsed(QList<StudentImportRow> rows, std::optional<QString> fileName);

  QList<StudentImportRow> activeRows() const;
  QList<StudentImportRow> validRows() const;

  // New rows (or the old ones) and the file name (or the old one); the counts are recomputed.
  StudentImportResult copyWith(std::optional<QList<StudentImportRow>> newRows = std::nullopt,
                               std::optional<QString> newFileName = std::nullopt) const;

  bool operator==(const StudentImportResult&) const = default;
};

// One line of the student validation report: "Row " + row index + ": " + the message.
struct ImportValidationIssue {
  QString message;

  bool operator==(const ImportValidationIssue&) const = default;
};
