#pragma once

#include "kit/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One parent row of an import sheet. The student is named by admission number, ID code or roll number,
// tried in that order; empty texts name nothing.
struct ParentImportRow {
  int rowIndex = 0;  // the row's number in the sheet, the header row being 1
  QString parentName;
  QString mobile;
  QString relation;  // father, mother or guardian
  QString studentAdmissionNumber;
  std::optional<QString> email;
  std::optional<QString> address;
  std::optional<QString> occupation;
  std::optional<QString> alternateMobile;
  std::optional<QString> studentRollNumber;
  std::optional<QString> studentIdCode;
  QStringList errors;
  bool removed = false;

  bool isValid() const { return !removed && errors.isEmpty() && !parentName.isEmpty() && !mobile.isEmpty(); }

  struct Changes {
    std::optional<QString> parentName = std::nullopt;
    std::optional<QString> mobile = std::nullopt;
    std::optional<QString> studentAdmissionNumber = std::nullopt;
    std::optional<QStringList> errors = std::nullopt;
    std::optional<bool> removed = std::nullopt;
  };
  ParentImportRow copyWith(const Changes& changes) const;

  // What the server's validation receives: 8 keys in a fixed order, absent optionals as null.
  kit::OrderedMap toValidationMap() const;

  bool operator==(const ParentImportRow&) const = default;
};

// A parsed or validated parent file; copyWith recounts.
struct ParentImportResult {
  QList<ParentImportRow> rows;
  int validCount = 0;
  int errorCount = 0;
  std::optional<QString> fileName;

  static ParentImportResult parsed(QList<ParentImportRow> rows, std::optional<QString> fileName);

  QList<ParentImportRow> validRows() const;
  ParentImportResult copyWith(std::optional<QList<ParentImportRow>> newRows = std::nullopt,
                              std::optional<QString> newFileName = std::nullopt) const;

  bool operator==(const ParentImportResult&) const = default;
};
