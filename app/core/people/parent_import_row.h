#pragma once

#include <QString>

#include <optional>

// One parent row of an import sheet. The student is named by admission number, ID code or roll
// number, tried in that order; empty texts name nothing.
struct ParentImportRow {
  int rowIndex = 0;
  QString parentName;
  QString mobile;
  QString relation;  // father, mother or guardian
  std::optional<QString> email;
  std::optional<QString> address;
  std::optional<QString> occupation;
  std::optional<QString> alternateMobile;
  QString studentAdmissionNumber;
  QString studentIdCode;
  QString studentRollNumber;

  bool operator==(const ParentImportRow&) const = default;
};
