#pragma once

#include "core/auth/domain/user_account_status.h"
#include "kit/date_time.h"

#include <QString>

#include <optional>

namespace cloud {
class Map;
}

// One student of a school, as the student form, the local store and the sync queue carry it. A
// record not stored yet has an empty id.
struct StudentProfile {
  QString id;
  QString schoolId;
  QString studentIdCode;
  QString name;
  std::optional<QString> photoUrl;
  QString rollNumber;  // compared and sorted as text
  QString admissionNumber;
  QString className;  // a class key such as "Class_8"
  QString section = QStringLiteral("A");
  QString parentName;
  QString parentMobile;
  std::optional<QString> parentEmail;
  std::optional<QString> fatherName;
  std::optional<QString> motherName;
  std::optional<QString> gender;
  std::optional<QString> dateOfBirth;
  std::optional<QString> studentMobile;
  std::optional<QString> aadhaar;
  std::optional<QString> category;
  std::optional<QString> religion;
  std::optional<QString> previousSchool;
  bool transportRequired = false;
  bool hostelRequired = false;
  std::optional<QString> address;
  std::optional<QString> bloodGroup;
  UserAccountStatus status = UserAccountStatus::pending;
  std::optional<QString> linkedUserUid;
  std::optional<kit::LocalDateTime> createdAt;
  std::optional<kit::LocalDateTime> updatedAt;

  bool operator==(const StudentProfile&) const = default;

  // The fields of a cloud write, schoolId to linkedUserUid in field order (absent optional texts as
  // explicit nulls, so that a merge clears them; status by member name), then "updatedAt" as server
  // time. The id and "createdAt" are the writer's business.
  cloud::Map toFirestore() const;
};
