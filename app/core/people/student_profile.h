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

  // The seven fields a copy may replace; absent ones keep their value, every other field is copied.
  struct Changes {
    std::optional<QString> id = std::nullopt;
    std::optional<QString> parentEmail = std::nullopt;
    std::optional<QString> parentMobile = std::nullopt;
    std::optional<QString> parentName = std::nullopt;
    std::optional<QString> photoUrl = std::nullopt;
    std::optional<UserAccountStatus> status = std::nullopt;
    std::optional<QString> studentIdCode = std::nullopt;
  };
  StudentProfile copyWith(const Changes& changes) const;

  // The record of a stored document. Absent and null keys take their defaults ("school_001", section
  // "A", flags false, status pending); a value of another kind (a number for a text, a text for a
  // flag) fails the whole read with std::invalid_argument naming the key.
  static StudentProfile fromFirestore(const QString& documentId, const cloud::Map& data);

  // The fields of a cloud write, schoolId to linkedUserUid in field order (absent optional texts as
  // explicit nulls, so that a merge clears them; status by member name), then "updatedAt" as server
  // time. The id and "createdAt" are the writer's business.
  cloud::Map toFirestore() const;
};
