#pragma once

#include <QString>

#include <optional>

// One student row of an import sheet that passed the import's checks; the texts are as the sheet
// gave them.
struct StudentImportRow {
  int rowNumber = 0;  // the first row after the header row is 1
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
  QString aadhaar;
  QString address;
  QString bloodGroup;
  QString email;
  QString category;
  QString religion;
  QString previousSchool;
  bool transportRequired = false;
  bool hostelRequired = false;

  bool operator==(const StudentImportRow&) const = default;
};
