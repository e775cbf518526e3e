#pragma once

#include "core/auth/domain/user_account_status.h"
#include "core/auth/domain/user_role.h"

#include "kit/json.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The profile of a signed-in user, as the whole system reads it.
struct AppUser {
  QString uid;
  QString name;
  QString email;
  UserRole role = UserRole::student;
  // "school_001" stands in for a profile that names no school; schoolIdDefaulted says so, and such a
  // user belongs to no school when reach or a real school is checked.
  QString schoolId = QStringLiteral("school_001");
  bool schoolIdDefaulted = false;
  std::optional<QString> className;
  std::optional<QString> ngoId;
  QStringList assignedClasses;
  std::optional<QString> createdByUid;
  UserAccountStatus status = UserAccountStatus::pending;
  std::optional<QString> approvedBy;
  bool mustChangePassword = false;
  QStringList linkedStudentIds;
  QString mobile;

  bool operator==(const AppUser&) const = default;

  // The school the profile names: none when it names none (or only blanks).
  std::optional<QString> storedSchoolId() const;

  // The local copy's form: the 14 fields in order, enums by name, absent optionals as null (and the
  // school as null when the profile names none).
  kit::OrderedMap toJson() const;
  // Throws std::invalid_argument when "uid" or "name" is not a text or a role index is out of range.
  static AppUser fromJson(const QVariantMap& json);
  QString toJsonText() const;
  static std::optional<AppUser> fromJsonText(const QString& text);

  // Account states that are not let in.
  bool isBlocked() const;
};

// Decodes a stored role text without regard to case; "student" when it names no role.
UserRole roleFromDocument(const std::optional<QString>& stored);
